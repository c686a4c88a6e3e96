// Reference pictures: what a test painted, compared pixel for pixel with a PNG in the source
// tree. The painted picture is always left under build/test-output/<folder> for a person to look
// at; CORVANE_UPDATE_REFERENCES=1 writes the references instead (review them before committing).
// And the README's pictures, kept in docs/ and written again when the screens change.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>

// build/test-output, or a folder in it; made when missing.
inline std::string TestOutputFolder(const std::string& sub = std::string()) {
    std::string folder = std::string(CORVANE_BIN_DIR) + "/../test-output";
    if (!sub.empty())
        folder += "/" + sub;
    QDir().mkpath(QString::fromStdString(folder));
    return folder;
}

inline bool UpdatingReferencePictures() {
    const char* update = std::getenv("CORVANE_UPDATE_REFERENCES");
    return update && std::string(update) == "1";
}

// `referenceFolder` is relative to the source tree (tests/client/charts/pictures); the painted
// picture goes to build/test-output/<outputFolder>/<name>.png.
inline ::testing::AssertionResult MatchesReferencePicture(const QImage& picture,
                                                          const std::string& referenceFolder,
                                                          const std::string& name,
                                                          const std::string& outputFolder) {
    const QImage actual = picture.convertToFormat(QImage::Format_RGB32);
    const std::string out = TestOutputFolder(outputFolder) + "/" + name + ".png";
    actual.save(QString::fromStdString(out));
    const std::string reference =
        std::string(CORVANE_SOURCE_DIR) + "/" + referenceFolder + "/" + name + ".png";
    if (UpdatingReferencePictures()) {
        if (!actual.save(QString::fromStdString(reference)))
            return ::testing::AssertionFailure() << "cannot write " << reference;
        return ::testing::AssertionSuccess();
    }
    QImage expected(QString::fromStdString(reference));
    if (expected.isNull())
        return ::testing::AssertionFailure() << "no reference picture " << reference << "; painted " << out;
    expected = expected.convertToFormat(QImage::Format_RGB32);
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure()
               << name << ": size " << actual.width() << "x" << actual.height() << ", reference "
               << expected.width() << "x" << expected.height() << "; painted " << out;
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            differing += actual.pixel(x, y) != expected.pixel(x, y);
    if (differing)
        return ::testing::AssertionFailure()
               << name << " differs from " << reference << " (" << differing << " pixels); painted " << out;
    return ::testing::AssertionSuccess();
}

// A picture the README shows, kept in the tree (docs/<name>.png) so that a fresh clone shows it:
// written again when its pixels differ from the file's (the screens changed), left alone
// otherwise. A copy goes to build/test-output as well.
inline ::testing::AssertionResult KeepReadmePicture(const QImage& picture, const std::string& name) {
    const QImage actual = picture.convertToFormat(QImage::Format_RGB32);
    actual.save(QString::fromStdString(TestOutputFolder() + "/" + name + ".png"));
    const std::string folder = std::string(CORVANE_SOURCE_DIR) + "/docs";
    const QString path = QString::fromStdString(folder + "/" + name + ".png");
    if (QImage(path).convertToFormat(QImage::Format_RGB32) == actual)
        return ::testing::AssertionSuccess();
    QDir().mkpath(QString::fromStdString(folder));
    if (!actual.save(path))
        return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    std::printf("%s written again: the screen changed\n", path.toStdString().c_str());
    return ::testing::AssertionSuccess();
}
