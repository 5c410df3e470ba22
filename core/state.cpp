/*
 * Defines the shared channel slots and flags with the values that hold until something writes
 * them.
 */
#include "core/state.h"

namespace zarvel {

SenderSlot<AudioCommand> AUDIO_COMMAND_TX;
SenderSlot<MediaCommand> MEDIA_COMMAND_TX;

std::atomic<bool> SYS_DETAIL{false};
std::atomic<bool> ALWAYS_ON_TOP{true};
std::atomic<bool> DRAG_CAPTURE{false};
std::atomic<bool> APP_HOTKEYS{false};
std::atomic<bool> MIC_PRESENT{false};

}  // namespace zarvel
