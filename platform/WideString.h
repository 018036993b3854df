// The program's text types: Qt's reference-counted UTF-16 string stands in
// for the class library's wide string and its string list.
#pragma once

#include <QString>
#include <QStringList>

using CString = QString;
using CStringList = QStringList;
