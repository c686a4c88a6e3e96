// The four programs' icons, drawn at any size on one grid of 32 units: a rounded square in the
// program's colour with a sign of what it does.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace pictures {

// "Corvane", "KelmarTool", "FenwitTool" or "Tollmere"; a null image for any other name.
QImage ProgramIcon(const QString& program, int size);
QStringList IconPrograms();

} // namespace pictures
