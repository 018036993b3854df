// COM-style errors of the program: an HRESULT with its system text, and the
// few class-library exceptions the program raises and catches. All are thrown
// by value and caught by reference.
#pragma once

#include <QString>
#include <cstdint>

using HRESULT = std::int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);

// An operating-system error number (errno) as an HRESULT of the Win32 facility.
HRESULT HResultFromErrno(int error);

// The COM error the settings code raises (`_com_error` on the original
// platform). ErrorMessage is the system text of the code, or the text given.
class CComError {
public:
    explicit CComError(HRESULT hr);
    CComError(HRESULT hr, QString message);
    HRESULT Error() const { return m_hr; }
    QString ErrorMessage() const { return m_message; }

private:
    HRESULT m_hr;
    QString m_message;
};

// System text of an HRESULT: "Invalid pointer", "The parameter is incorrect",
// "Unspecified error", or the operating system's text of a file error.
QString SystemErrorText(HRESULT hr);

// Base of the class-library exceptions.
class CException {
public:
    virtual ~CException() = default;
    virtual QString GetErrorMessage() const = 0;
};

class COleException : public CException {
public:
    explicit COleException(HRESULT sc) : m_sc(sc) {}
    HRESULT m_sc;
    QString GetErrorMessage() const override { return SystemErrorText(m_sc); }
};

class CInvalidArgException : public CException {
public:
    QString GetErrorMessage() const override { return SystemErrorText(E_INVALIDARG); }
};
