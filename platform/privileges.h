// Whether the process runs with administrator rights.
//
// Safe from any thread.
#pragma once

namespace zarvel {

class Privileges {
 public:
  virtual ~Privileges() = default;
  virtual bool is_admin() = 0;
};

}  // namespace zarvel
