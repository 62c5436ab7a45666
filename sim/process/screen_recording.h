#pragma once

// The controls of a recording of the screen, in SpringBoard, which draws it: the device starts
// it, hands it a frame at each instant it falls due and stops it, which writes the file.

#include <nlohmann/json_fwd.hpp>

namespace sim {

// `record-start`: a new recording with no frame yet, in place of any unfinished one.
nlohmann::json startRecordingControl(const nlohmann::json& arguments);
// `record-frame`: the screen now, with the window nodes of "above" in front, as the frame at
// "at" milliseconds.
nlohmann::json recordFrameControl(const nlohmann::json& arguments);
// `record-stop`: writes the recording, ending at "end" milliseconds, to the host file "path";
// answers its "width" and "height" in pixels and the "frames" it stores.
nlohmann::json stopRecordingControl(const nlohmann::json& arguments);

} // namespace sim
