// Rights of the user and the clipboard.
#include "platform/system/System.h"

#include <QClipboard>
#include <QGuiApplication>

#include <grp.h>
#include <unistd.h>

namespace plat {

bool IsAdministrator() {
    if (geteuid() == 0)
        return true;
    // A size of 0 only asks how many groups there are.
    const int count = getgroups(0, nullptr);
    if (count < 0)
        return false;
    // The extra slot keeps the size above 0 when there are no groups; with 0 the next call would
    // count again instead of filling the list.
    std::vector<gid_t> groups(static_cast<std::size_t>(count) + 1);
    const int n = getgroups(static_cast<int>(groups.size()), groups.data());
    if (n < 0)
        return false;
    groups.resize(static_cast<std::size_t>(n));
    // POSIX leaves open whether getgroups includes the effective group, so it is added here; a
    // duplicate does no harm.
    groups.push_back(getegid());
    for (const char* admin : {"sudo", "wheel", "admin"}) {
        struct group entry {};
        struct group* found = nullptr;
        std::vector<char> buffer(16384);
        // A group that does not exist gives result 0 with a null `found`, so both are tested.
        if (getgrnam_r(admin, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
            continue;
        for (gid_t g : groups)
            if (g == found->gr_gid)
                return true;
    }
    return false;
}

std::string AdministratorRightsText(const std::string& program) {
    return program + " needs administrator rights: start it as root, or as a user who is a member of the "
                     "sudo, wheel or admin group.";
}

void SetClipboardText(const std::string& text) {
    // The clipboard needs a QGuiApplication; under a plain QCoreApplication, or none, the call
    // does nothing.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QGuiApplication::clipboard()->setText(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string GetClipboardText() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::string();
    return QGuiApplication::clipboard()->text().toUtf8().toStdString();
}

} // namespace plat
