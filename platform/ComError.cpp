/*
 * Maps errno values into the Win32-facility HRESULT range and turns HRESULTs into text: fixed
 * English for four codes, strerror_r text for other Win32-facility codes, hex otherwise.
 */
#include "ComError.h"

#include <cstring>

HRESULT HResultFromErrno(int error) {
    // Zero or negative gives E_FAIL; otherwise the low 16 bits go under 0x8007, so errno 2 becomes
    // 0x80070002.
    if (error <= 0) return E_FAIL;
    return static_cast<HRESULT>(0x80070000u | (static_cast<unsigned>(error) & 0xFFFFu));
}

QString SystemErrorText(HRESULT hr) {
    switch (static_cast<std::uint32_t>(hr)) {
    case 0x80004003u: return QStringLiteral("Invalid pointer");
    case 0x80070057u: return QStringLiteral("The parameter is incorrect");
    case 0x80004005u: return QStringLiteral("Unspecified error");
    case 0x8007000Eu: return QStringLiteral("Not enough memory resources are available to complete this operation");
    default: break;
    }
    const auto code = static_cast<std::uint32_t>(hr);
    if ((code & 0xFFFF0000u) == 0x80070000u) {
        char buffer[256];
        // GNU strerror_r returns the text, which may not be the buffer.
        const char *text = strerror_r(static_cast<int>(code & 0xFFFFu), buffer, sizeof buffer);
        return QString::fromLocal8Bit(text);
    }
    // For example 0x80040154 gives "Unknown error 0x80040154", zero-padded to eight hex digits.
    return QStringLiteral("Unknown error 0x%1").arg(code, 8, 16, QLatin1Char('0'));
}

CComError::CComError(HRESULT hr) : m_hr(hr), m_message(SystemErrorText(hr)) {}
CComError::CComError(HRESULT hr, QString message) : m_hr(hr), m_message(std::move(message)) {}
