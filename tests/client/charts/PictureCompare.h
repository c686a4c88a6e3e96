// The chart pictures' references live in pictures/ beside the tests.
#pragma once

#include "support/ReferencePicture.h"

inline ::testing::AssertionResult MatchesReference(const QImage& picture, const std::string& name) {
    return MatchesReferencePicture(picture, "tests/client/charts/pictures", name, "charts");
}
