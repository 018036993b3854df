/*
 * Builds the about box, a fixed-size modal dialog laid out in dialog units, with a version label,
 * a wrapped description and a default OK button that closes it.
 */
#include "CAboutDlg.h"

#include "MessageBox.h"

#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget *parent) : CModalDialog(parent) {
    setWindowTitle(QStringLiteral("About Tevrin"));
    setFont(ShellDialogFont());
    // The units derive from the font set just above, so setFont must come first; every size and
    // position below is in these units.
    const DialogUnits du(font());
    setFixedSize(du.X(332), du.Y(115));

    auto *version = PlaceControl<QLabel>(this, du, 0, 15, 10, 119, 8);
    version->setText(QStringLiteral("Tevrin Version 1.0"));
    // Plain text keeps the label from reading the string as markup.
    version->setTextFormat(Qt::PlainText);
    version->setObjectName(QStringLiteral("versionText"));
    auto *ok = PlaceControl<QPushButton>(this, du, IDOK, 275, 7, 50, 16);
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    auto *description = PlaceControl<QLabel>(this, du, 0, 33, 31, 167, 69);
    description->setText(QStringLiteral(
        "A Small tool to display local time parameters and current panchanga details, "
        "developed using swiss ephemeris library."));
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description->setObjectName(QStringLiteral("descriptionText"));

    connect(ok, &QPushButton::clicked, this, &CAboutDlg::OnBnClickedOk);
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::OnBnClickedOk() { done(IDOK); }
