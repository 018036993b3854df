// The about box: its texts, and how each way of closing it ends it.
#include "CAboutDlg.h"
#include "MessageBox.h"
#include "QtTestMain.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The labels are found by object name, so renaming them breaks these lookups.
TEST(AboutDlg, ShowsNameVersionAndPurpose) {
    CAboutDlg dlg;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("About Tevrin"));
    const auto *version = dlg.findChild<QLabel *>(QStringLiteral("versionText"));
    const auto *description = dlg.findChild<QLabel *>(QStringLiteral("descriptionText"));
    ASSERT_NE(version, nullptr);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("Tevrin Version 1.0"));
    EXPECT_EQ(description->text(),
              QStringLiteral("A Small tool to display local time parameters and current panchanga "
                             "details, developed using swiss ephemeris library."));
    EXPECT_TRUE(description->wordWrap());
    // The OK button's object name is the number IDOK as text.
    const auto *ok = dlg.findChild<QPushButton *>(QString::number(IDOK));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    // Being the default button is what lets Enter end the dialog with IDOK in the next test.
    EXPECT_TRUE(ok->isDefault());
    // The description fits inside the box.
    EXPECT_TRUE(dlg.rect().contains(description->geometry()));
    EXPECT_TRUE(dlg.rect().contains(ok->geometry()));
    EXPECT_TRUE(SaveScreenshot(dlg, QStringLiteral("about_dialog")));
}

// Each way out, run through DoModal as the callers run it.
TEST(AboutDlg, EndsWithOkOrCancel) {
    struct Case {
        const char *how;
        int expected;
    };
    // The button and Enter end with IDOK; Escape and the window's close end with IDCANCEL.
    const Case cases[] = {{"button", IDOK}, {"enter", IDOK}, {"esc", IDCANCEL}, {"close", IDCANCEL}};
    for (const auto &c : cases) {
        CAboutDlg dlg;
        const std::string how = c.how;
        // DoModal blocks, so the action is queued with a zero delay and runs from inside its event
        // loop. The mode string is copied into the lambda, while the dialog is taken by reference.
        QTimer::singleShot(0, &dlg, [&dlg, how] {
            if (how == "button")
                QTest::mouseClick(dlg.findChild<QPushButton *>(QString::number(IDOK)), Qt::LeftButton);
            else if (how == "enter")
                QTest::keyClick(&dlg, Qt::Key_Return);
            else if (how == "esc")
                QTest::keyClick(&dlg, Qt::Key_Escape);
            else
                dlg.close();
        });
        EXPECT_EQ(dlg.DoModal(), c.expected) << c.how;
        // Every way out must also hide the dialog, not just return a code.
        EXPECT_TRUE(dlg.isHidden()) << c.how;
    }
}

}  // namespace

int main(int argc, char **argv) { return RunQtTests(argc, argv); }
