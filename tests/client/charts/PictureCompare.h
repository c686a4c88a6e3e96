// Compares a painted picture with its reference PNG beside the test (pictures/<name>.png).
// A difference fails and leaves the new picture under the build folder for a person to look
// at; CORVANE_UPDATE_PICTURES=1 writes the references instead (review them before committing).
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cstdlib>
#include <string>

inline ::testing::AssertionResult MatchesReference(const QImage& picture, const std::string& name) {
    const QString reference = QString::fromStdString(std::string(CORVANE_SOURCE_DIR) +
                                                     "/tests/client/charts/pictures/" + name + ".png");
    const QImage actual = picture.convertToFormat(QImage::Format_RGB32);
    if (const char* update = std::getenv("CORVANE_UPDATE_PICTURES"); update && std::string(update) == "1") {
        if (!actual.save(reference))
            return ::testing::AssertionFailure() << "cannot write " << reference.toStdString();
        return ::testing::AssertionSuccess();
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    if (expected == actual)
        return ::testing::AssertionSuccess();
    const QString outFolder = QString::fromStdString(std::string(CORVANE_BIN_DIR) + "/../pictures");
    QDir().mkpath(outFolder);
    const QString out = outFolder + "/" + QString::fromStdString(name) + ".png";
    actual.save(out);
    if (expected.isNull())
        return ::testing::AssertionFailure()
               << "no reference picture " << reference.toStdString() << "; painted " << out.toStdString();
    int differing = 0;
    if (expected.size() == actual.size())
        for (int y = 0; y < actual.height(); ++y)
            for (int x = 0; x < actual.width(); ++x)
                differing += expected.pixel(x, y) != actual.pixel(x, y);
    return ::testing::AssertionFailure() << name << " differs from " << reference.toStdString() << " ("
                                         << differing << " pixels); painted " << out.toStdString();
}
