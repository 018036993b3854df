/*
 * Ties the Zodrel record to a QTimer: Prepare initializes the record, Refresh hands it to
 * RefreshTexts, Stop halts the timer before closing, and the destructor closes it.
 */
#include "LibraryRecord.h"

namespace display {

LibraryRecord::~LibraryRecord() {
    Close();
}

void LibraryRecord::Prepare(const std::string &ephemerisPath) {
    Zodrel_InitializeEx(ephemerisPath.c_str(), &m_context);
}

DisplayTexts LibraryRecord::Refresh(CGlobalSettings &settings) {
    return RefreshTexts(settings, m_context);
}

void LibraryRecord::Start(int milliseconds) {
    m_timer.start(milliseconds);
}

void LibraryRecord::Stop() {
    m_timer.stop();
    Close();
}

void LibraryRecord::Close() {
    Zodrel_CloseEx(&m_context);
}

}  // namespace display
