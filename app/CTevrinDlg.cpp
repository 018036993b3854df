#include "CTevrinDlg.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "CGlobalSettings.h"
#include "ComError.h"
#include "ControlIds.h"
#include "FrameExtents.h"
#include "MessageBox.h"
#include "RefreshInterval.h"
#include "WindowPlacement.h"

// The icons are compiled into the library; a static library's resources must
// be registered by hand, or the linker drops them.
static void RegisterResources() { Q_INIT_RESOURCE(tevrin); }

namespace {

int g_liveFonts = 0;

using namespace mainwindow;
using display::FieldControl;
using display::FieldFont;
using display::FieldInfo;
using Rect = display::UnitRect;

constexpr Rect kDialogSize = {0, 0, 626, 326};
constexpr Rect kFrameRect = {16, 17, 594, 258};
constexpr Rect kPlanetGroupRect = {387, 28, 212, 202};

// A font the way the window system makes it from a cell height and an
// average character width in pixels: the em size is chosen so that the line
// height is `cellHeight`, the stretch so that the average width is `width`.
QFont MakeFont(const char *face, int cellHeight, int width, bool italic) {
    QFont font(QString::fromLatin1(face));
    font.setWeight(QFont::Bold);
    font.setItalic(italic);
    font.setFixedPitch(true);
    font.setPixelSize(cellHeight);
    const QFontMetrics metrics(font);
    if (metrics.height() > 0)
        font.setPixelSize(std::max(1, cellHeight * cellHeight / metrics.height()));
    const int average = QFontMetrics(font).averageCharWidth();
    if (average > 0)
        font.setStretch(std::clamp(100 * width / average, 1, 4000));
    return font;
}

}  // namespace

CFont::CFont(const QFont &font) : m_font(font) { ++g_liveFonts; }
CFont::~CFont() { --g_liveFonts; }
int CFont::LiveCount() { return g_liveFonts; }

CTevrinDlg::CTevrinDlg()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      m_hIcon((RegisterResources(), QStringLiteral(":/icons/tevrin.png"))) {
    setWindowTitle(QStringLiteral("Tevrin"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    CreateMenus();
    CreateControls();
    ConnectMessageMap();
}

CTevrinDlg::~CTevrinDlg() {
    OnDestroy();
    // The pair of the last init step; the record closes with its owner.
    delete m_pLargeFont;
    delete m_pSmallFont;
}

void CTevrinDlg::CreateMenus() {
    m_pMenuBar = new QMenuBar(this);
    m_pMenuBar->setNativeMenuBar(false);
    BuildMenus();
}

void CTevrinDlg::CreateControls() {
    m_pClient = new QWidget(this);
    QFont dialogFont(QStringLiteral("Tahoma"));
    dialogFont.setPointSize(8);
    m_pClient->setFont(dialogFont);

    m_units.emplace(m_pClient->font());

    auto place = [this](QWidget *widget, const Rect &r) {
        widget->setGeometry(DialogRect(r.x, r.y, r.width, r.height));
    };

    // Frames first, so that the fields lie above them.
    auto *frame = new QGroupBox(m_pClient);
    place(frame, kFrameRect);
    m_pPlanetGroup = new QGroupBox(QStringLiteral("Planet Positions"), m_pClient);
    SetControlId(m_pPlanetGroup, IDC_PLANET_GROUP);
    place(m_pPlanetGroup, kPlanetGroupRect);
    m_controls.insert(IDC_PLANET_GROUP, m_pPlanetGroup);

    // Each field after its label, so that a field lies above a label it overlaps.
    for (const FieldInfo &field : display::kFields) {
        if (field.labelId != 0) {
            auto *label = new QLabel(QString::fromLatin1(field.name), m_pClient);
            SetControlId(label, field.labelId);
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            place(label, field.labelRect);
            m_controls.insert(field.labelId, label);
        }
        QWidget *control = nullptr;
        if (field.control == FieldControl::StaticText) {
            // The mantra line: a boxed static text showing its name until filled.
            m_pMantraLine = new QLabel(QString::fromLatin1(field.name), m_pClient);
            m_pMantraLine->setFrameShape(QFrame::Box);
            m_pMantraLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            m_pMantraLine->setWordWrap(true);
            control = m_pMantraLine;
        } else {
            auto *edit = new QLineEdit(m_pClient);
            if (field.control == FieldControl::FramelessEdit)
                edit->setFrame(false);
            m_fields.insert(field.controlId, edit);
            control = edit;
        }
        SetControlId(control, field.controlId);
        place(control, field.rect);
        m_controls.insert(field.controlId, control);
    }

    // Text colours of the two coloured fields; all others keep the defaults.
    auto colour = [](QLineEdit *edit, QColor c) {
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, c);
        edit->setPalette(palette);
    };
    colour(m_fields.value(IDC_DATE_LINE), QColor(250, 70, 50));
    colour(m_fields.value(IDC_STANDARD_TIME), QColor(234, 126, 47));

    // Tab order: the fields by ascending id; labels take no focus.
    QList<int> ids = m_fields.keys();
    std::sort(ids.begin(), ids.end());
    for (int i = 1; i < ids.size(); ++i)
        QWidget::setTabOrder(m_fields.value(ids[i - 1]), m_fields.value(ids[i]));

    const int menuHeight = m_pMenuBar->sizeHint().height();
    m_pMenuBar->setGeometry(0, 0, DialogRect(0, 0, kDialogSize.width, 0).width(), menuHeight);
    const QRect client = DialogRect(0, 0, kDialogSize.width, kDialogSize.height);
    m_pClient->setGeometry(0, menuHeight, client.width(), client.height());
    setFixedSize(client.width(), client.height() + menuHeight);
}

QRect CTevrinDlg::DialogRect(int x, int y, int width, int height) const {
    return m_units->Rect(x, y, width, height);
}

// The wiring of the window in the order of its message map. The system
// command (minimise) and the close arrive as changeEvent and closeEvent; the
// window system paints, draws the minimised icon and colours by itself.
void CTevrinDlg::ConnectMessageMap() {
    auto command = [this](int id, void (CTevrinDlg::*handler)()) {
        if (QAction *action = Command(id))
            connect(action, &QAction::triggered, this, handler);
    };
    m_fields.value(IDC_NITYA_DEVI)->installEventFilter(this);  // "Nitya Devi" gains the focus
    command(ID_ABOUT, &CTevrinDlg::OnAbout);
    command(ID_EXIT, &CTevrinDlg::OnExit);
    command(ID_LOCATION_OPTIONS, &CTevrinDlg::OnLocationOptions);
    connect(&m_nid, &QSystemTrayIcon::activated, this, &CTevrinDlg::OnTrayActivated);
    connect(&m_record.Timer(), &QTimer::timeout, this, &CTevrinDlg::OnTimer);
    command(ID_TRAY_RESTORE, &CTevrinDlg::OnRestore);
    command(ID_TRAY_LOCATION_OPTIONS, &CTevrinDlg::OnTrayLocationOptions);
    command(ID_TRAY_ABOUT, &CTevrinDlg::OnAbout);
    command(ID_TRAY_EXIT, &CTevrinDlg::OnTrayExit);
    command(ID_DATE_TIME_OPTIONS, &CTevrinDlg::OnDateTimeOptions);
    command(ID_TRAY_DATE_TIME_OPTIONS, &CTevrinDlg::OnTrayDateTimeOptions);
    // Not in the map: the tray host going away while the window is hidden.
    // One that comes back gets the icon from Qt itself.
    connect(&m_trayHost, &TrayHostWatch::HostGone, this, &CTevrinDlg::OnTrayHostGone);
}

int CTevrinDlg::DoModal() {
    m_bEndRequested = false;
    m_nModalResult = 0;
    OnInitDialog();
    if (!m_bEndRequested) {
        show();
        m_trayHost.Start(winId());
        m_fields.value(IDC_STANDARD_TIME)->setFocus(Qt::OtherFocusReason);
        QEventLoop loop;
        m_pModalLoop = &loop;
        loop.exec(QEventLoop::DialogExec);
        m_pModalLoop = nullptr;
    }
    hide();
    // Whatever way the run ended, nothing refreshes after it.
    m_record.Stop();
    m_bHiddenToTray = false;
    m_bTrayLossDialogs = false;
    OnDestroy();
    return m_nModalResult;
}

void CTevrinDlg::EndDialog(int result) {
    m_nModalResult = result;
    m_bEndRequested = true;
    if (m_pModalLoop)
        m_pModalLoop->exit(result);
}

void CTevrinDlg::OnOK() { EndDialog(IDOK); }
void CTevrinDlg::OnCancel() { EndDialog(IDCANCEL); }

void CTevrinDlg::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ReleaseRun();
        OnOK();
        return;
    case Qt::Key_Escape:
        ReleaseRun();
        OnCancel();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// The window's close (close box, Alt+F4, any close request): OnClose.
void CTevrinDlg::closeEvent(QCloseEvent *event) {
    event->ignore();
    OnClose();
}

bool CTevrinDlg::OnInitDialog() {
    setWindowIcon(m_hIcon);

    m_nid.setIcon(m_hIcon);
    m_nid.setToolTip(QStringLiteral("Tevrin"));
    m_nid.setContextMenu(nullptr);
    m_nid.show();

    // Centred with the frame that the window manager will put around it,
    // asked of it before the first show (the window alone when it does not
    // tell); the window manager then puts the frame's corner there.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QMargins extents = RequestFrameExtents(*this).value_or(QMargins());
        const QPoint corner = PlaceFrameOnWorkArea(size(), extents, screen->availableGeometry());
        move(corner);
        if (QWindow *window = windowHandle())
            window->setFramePosition(corner);
    }

    m_bMantraVisible = false;
    m_pMantraLine->hide();

    InitializeDisplay();
    return true;
}

void CTevrinDlg::OnDestroy() {
    m_nid.hide();
}

void CTevrinDlg::InitializeDisplay() {
    if (IsContextPrepared())
        m_record.Stop();
    try {
        // The full directory, whatever its length; one that cannot be read
        // stops the step here.
        std::error_code error;
        const std::filesystem::path directory = std::filesystem::current_path(error);
        if (error)
            throw COleException(HResultFromErrno(error.value()));
        const std::string ephemerisPath = (directory / "ephe").string();

        CreateFonts();
        LoadSettings(g_GlobalSettings);
        if (!g_GlobalSettings.m_bLoaded) {
            g_GlobalSettings.SetDefaults();
            SaveSettings(g_GlobalSettings);
        }
        m_record.Prepare(ephemerisPath);
        RefreshDisplay();
        if (g_GlobalSettings.UsesSystemClock()) {
            m_record.Start(1000 * GetRefreshInterval());
        }
    } catch (const CComError &e) {
        AfxMessageBox(QStringLiteral("COM ERROR %1").arg(e.ErrorMessage()), MB_OK);
    } catch (const CException &e) {
        // The message as a 100-character buffer holds it.
        AfxMessageBox(QStringLiteral("Error in Initialization") + e.GetErrorMessage().left(99),
                      MB_OK);
    } catch (const std::exception &e) {
        AfxMessageBox(QStringLiteral("Error in Initialization") +
                          QString::fromLocal8Bit(e.what()).left(99),
                      MB_OK);
    }
}

void CTevrinDlg::CreateFonts() {
    auto *large = new CFont(MakeFont("Verdana", 17, 8, true));
    auto *small = new CFont(MakeFont("Tahoma", 12, 5, false));
    for (const FieldInfo &field : display::kFields) {
        if (field.font == FieldFont::Dialog)
            continue;
        const CFont *font = field.font == FieldFont::Large ? large : small;
        m_controls.value(field.controlId)->setFont(font->Font());
    }
    delete m_pLargeFont;
    delete m_pSmallFont;
    m_pLargeFont = large;
    m_pSmallFont = small;
}

int CTevrinDlg::GetRefreshInterval() {
    return RefreshIntervalSeconds(g_GlobalSettings.GetTimeOut());
}

void CTevrinDlg::OnTimer() {
    RefreshDisplay();
}

void CTevrinDlg::RefreshDisplay() {
    if (!IsContextPrepared())
        return;
    const display::DisplayTexts texts = m_record.Refresh(g_GlobalSettings);
    ShowFields(texts, display::FieldGroup::Almanac);
    ShowPlanetPositions(texts);
}

void CTevrinDlg::ShowPlanetPositions(const display::DisplayTexts &texts) {
    ShowFields(texts, display::FieldGroup::Planets);
}

void CTevrinDlg::ShowFields(const display::DisplayTexts &texts, display::FieldGroup group) {
    for (int i = 0; i < display::kFieldCount; ++i) {
        const FieldInfo &field = display::kFields[i];
        if (field.group != group)
            continue;
        if (field.control == FieldControl::StaticText)
            m_pMantraLine->setText(texts[i]);
        else
            m_fields.value(field.controlId)->setText(texts[i]);
    }
}

QWidget *CTevrinDlg::Control(int id) const {
    return m_controls.value(id);
}

QString CTevrinDlg::FieldText(int id) const {
    if (id == IDC_MANTRA_LINE)
        return m_pMantraLine->text();
    const QLineEdit *edit = m_fields.value(id);
    return edit ? edit->text() : QString();
}
