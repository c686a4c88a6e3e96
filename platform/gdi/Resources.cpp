/*
 * Finds numbered pictures and data, either from registered drawing functions or from files below
 * the resource folder. LoadBitmapResource asks the drawers first and then looks for files, while
 * LoadResourceData reads files only. Both get the folder from ResourceFolder, which repeats its
 * search on each call, so a changed setting takes effect at the next load. One mutex guards the
 * folder and the drawer table.
 */
#include "platform/gdi/Resources.h"
#include "platform/system/System.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <map>
#include <mutex>

#ifndef CORVANE_RESOURCE_DIR
#define CORVANE_RESOURCE_DIR ""
#endif

namespace plat {

namespace {

std::mutex g_ResourceMutex;
std::string g_ResourceFolder;
std::map<int, std::function<QImage()>> g_Drawers;

// The order of the extensions is the order of preference; an empty string means no file matched.
QString FindFile(const QString& folder, int id, const QStringList& extensions) {
    for (const QString& ext : extensions) {
        QString path = folder + QLatin1Char('/') + QString::number(id) + QLatin1Char('.') + ext;
        if (QFileInfo::exists(path))
            return path;
    }
    return QString();
}

} // namespace

void SetResourceFolder(const std::string& folder) {
    std::lock_guard lock(g_ResourceMutex);
    g_ResourceFolder = folder;
}

std::string ResourceFolder() {
    {
        // The inner block drops the lock before the slower environment and disk lookups.
        std::lock_guard lock(g_ResourceMutex);
        if (!g_ResourceFolder.empty())
            return g_ResourceFolder;
    }
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("CORVANE_RESOURCES"); env && *env)
        return env;
    // applicationDirPath needs an application object, so this step is skipped before one exists.
    if (QCoreApplication::instance()) {
        QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
        if (QFileInfo(beside).isDir())
            return beside.toStdString();
    }
    // An installed program's pictures are in its share folder; a copy uses the source tree's.
    if (const std::string share = InstallShareFolder(GetProgramFolder()); !share.empty())
        return JoinPath(share, "resources");
    return CORVANE_RESOURCE_DIR;
}

void RegisterBitmapResource(int id, std::function<QImage()> draw) {
    std::lock_guard lock(g_ResourceMutex);
    if (draw)
        g_Drawers[id] = std::move(draw);
    else
        g_Drawers.erase(id);
}

QImage LoadBitmapResource(int id) {
    std::function<QImage()> draw;
    {
        // The function is copied out and run after the lock is released. The mutex is not
        // recursive, so a drawer that registers or loads another picture would otherwise deadlock.
        std::lock_guard lock(g_ResourceMutex);
        auto it = g_Drawers.find(id);
        if (it != g_Drawers.end())
            draw = it->second;
    }
    // A registered drawer's result is final: even a null image does not fall back to a file.
    if (draw)
        return draw();
    // Bitmaps first, then pictures kept as PNG resources (the banner).
    const QString root = QString::fromStdString(ResourceFolder());
    QString path =
        FindFile(root + QStringLiteral("/bitmaps"), id, {QStringLiteral("png"), QStringLiteral("bmp")});
    if (path.isEmpty())
        path = FindFile(root + QStringLiteral("/png"), id, {QStringLiteral("png")});
    if (path.isEmpty())
        return QImage();
    return QImage(path);
}

bool LoadResourceData(const std::string& type, int id, std::string& bytes) {
    // Cleared first, so a missing or unopenable file leaves no old bytes behind.
    bytes.clear();
    QString folder =
        QString::fromStdString(ResourceFolder()) + QLatin1Char('/') + QString::fromStdString(type).toLower();
    QDir dir(folder);
    // The dot in the pattern keeps 560 from matching 5601.gif. Sorting by name makes the choice
    // repeatable when several extensions exist.
    const QStringList matches =
        dir.entryList({QString::number(id) + QStringLiteral(".*")}, QDir::Files, QDir::Name);
    if (matches.isEmpty())
        return false;
    QFile file(dir.filePath(matches.front()));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = file.readAll();
    bytes.assign(data.constData(), static_cast<size_t>(data.size()));
    return true;
}

} // namespace plat
