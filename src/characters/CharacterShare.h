// Sharing from the two character screens: capture the screen into the writable directory's
// screenshot file and, once the capture reports success, hand the text and the file to the host's
// share sheet. Kept small and beside the screens until sharing has one helper for every screen.
#pragma once

#include "app/Screenshot.h"
#include "host/NativeController.h"

#include "engine/Director.h"
#include "engine/Log.h"

#include <string>

namespace CharacterShare {

// The capture answers after the next frame, when the screen that asked may be gone: the text
// travels with the answer.
inline void shareScreen(const std::string& text)
{
    engine::Director::instance()->captureFrame(
        [text](bool ok, const std::string& file) {
            if (ok)
                NativeController::openShareDialog(text.c_str(), file.c_str());
            else
                engine::log("CharacterShare: the screen capture into %s failed; nothing shared", file.c_str());
        },
        screenshotPath());
}

} // namespace CharacterShare
