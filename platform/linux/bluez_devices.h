// Connected Bluetooth devices from BlueZ on the system bus. A device with a
// device class is a classic one; one with an appearance, a random address
// or no class is a Low Energy one; a dual-mode device is both. The name is
// the user's alias for the device (BlueZ falls back to its own name).
//
// Threads: the Bluetooth worker's thread only.
#pragma once

#include <memory>

#include "platform/bluetooth_devices.h"

namespace zarvel {

class DbusBus;

class BluezDevices : public BluetoothDevices {
 public:
  BluezDevices();
  ~BluezDevices() override;
  Result<std::vector<std::optional<std::string>>> connected_names(BluetoothTransport transport) override;

 private:
  std::unique_ptr<DbusBus> bus_;
};

}  // namespace zarvel
