// The about box (resource 100): the program's name, version and purpose.
// It reads and changes nothing of the program's state.
#pragma once

#include "DialogControls.h"

class CAboutDlg : public CModalDialog {
public:
    explicit CAboutDlg(QWidget *parent = nullptr);
    ~CAboutDlg() override;

    // DoModal gives IDOK from "OK" or Enter, IDCANCEL from Esc or the close box.
    void OnBnClickedOk();
};
