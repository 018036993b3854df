// The main window's library record and the timer that refreshes it, with one
// owner: the init step prepares the record, each tick refreshes it, and every
// path that leaves it (hiding to the tray, a menu-bar option dialog, the shut-
// down paths, the end of the run) stops the timer and closes the record here.
// The owner closes the record when it goes, so that no path can leave the
// library's tables behind.
#pragma once

#include <QTimer>

#include <string>

#include "DisplayFields.h"
#include "zodrel.h"

class CGlobalSettings;

namespace display {

class LibraryRecord {
public:
    LibraryRecord() = default;
    ~LibraryRecord();
    LibraryRecord(const LibraryRecord &) = delete;
    LibraryRecord &operator=(const LibraryRecord &) = delete;

    // Prepares the record with the ephemeris folder (Zodrel_InitializeEx).
    void Prepare(const std::string &ephemerisPath);
    bool IsPrepared() const { return m_context.horaTable != nullptr; }
    // One refresh of the prepared record from the settings: the 41 texts.
    DisplayTexts Refresh(CGlobalSettings &settings);
    // Starts (or restarts) the refresh timer.
    void Start(int milliseconds);
    // The timer stopped, then the record closed.
    void Stop();
    // Closes the record (Zodrel_CloseEx): Swiss Ephemeris closed, the tables
    // freed, the record cleared. Harmless on a cleared record.
    void Close();

    AlmanacContext &Context() { return m_context; }
    const AlmanacContext &Context() const { return m_context; }
    // The refresh timer; its ticks are the window's to connect.
    QTimer &Timer() { return m_timer; }
    const QTimer &Timer() const { return m_timer; }

private:
    AlmanacContext m_context{};
    QTimer m_timer;
};

}  // namespace display
