#pragma once
// A test's stand-in for the user at every message box: each box is recorded and answered with
// `answer`. Fixtures derive from it so the answerer is in place before any member that may ask.
#include <vector>

#include "platform/message_box.h"

namespace testing_support {

struct RecordedMessageBoxes {
    explicit RecordedMessageBoxes(int firstAnswer = platform::IDOK) : answer(firstAnswer) {}
    RecordedMessageBoxes(const RecordedMessageBoxes&) = delete;
    RecordedMessageBoxes& operator=(const RecordedMessageBoxes&) = delete;

    std::vector<platform::MessageBoxCall> boxes;
    int answer;
    platform::ScopedMessageBoxAnswerer answerer{[this](const platform::MessageBoxCall& call) {
        boxes.push_back(call);
        return answer;
    }};
};

}  // namespace testing_support
