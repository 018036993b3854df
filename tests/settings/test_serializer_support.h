// Test objects for the serializer: a configurable stored object and its
// factory, recording what the reader hands over and counting live objects.
#pragma once

#include "CXMLSerializer.h"
#include "ComError.h"
#include "MessageBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray &bytes, std::ostream *os) { *os << '"' << bytes.toStdString() << '"'; }

struct FakeProperty {
    QString name{};
    std::int32_t kind = PROP_TEXT;
    QString text{};
    QStringList texts{};
    ISerializable *object = nullptr;
    CPtrList objects{};
    IObjectFactory *factory = nullptr;
};

struct SetPropertyCall {
    QString name;
    std::int32_t kind;
    QString text;
    QStringList texts;
    CPtrList objects;  // m_pObject or m_listObjects as received
};

class FakeObject : public ISerializable {
public:
    static inline int s_alive = 0;

    FakeObject(QString type = QStringLiteral("Thing"), QString id = QString(), bool item = false)
        : m_type(std::move(type)), m_id(std::move(id)), m_item(item) {
        ++s_alive;
    }
    ~FakeObject() override {
        --s_alive;
        qDeleteAll(m_received);
    }

    FakeObject &Text(const QString &name, const QString &text) {
        FakeProperty p;
        p.name = name;
        p.text = text;
        m_props.append(p);
        return *this;
    }
    FakeObject &Add(FakeProperty p) {
        m_props.append(std::move(p));
        return *this;
    }

    std::int32_t GetPropertyNames(CStringList &names) override {
        for (const FakeProperty &p : std::as_const(m_props)) names.append(p.name);
        names.append(m_rejected);
        return m_countOverride >= 0 ? m_countOverride : static_cast<std::int32_t>(names.size());
    }
    bool GetProperty(const CString &name, CPropertyValue &value) override {
        for (const FakeProperty &p : std::as_const(m_props)) {
            if (p.name != name) continue;
            value.m_nKind = p.kind;
            value.m_strText = p.text;
            value.m_listTexts = p.texts;
            value.m_pObject = p.object;
            value.m_listObjects = p.objects;
            value.m_pFactory = p.factory;
            return true;
        }
        return false;
    }
    bool SetProperty(const CString &name, const CPropertyValue &value) override {
        SetPropertyCall call{name, value.m_nKind, value.m_strText, value.m_listTexts, {}};
        if (value.m_nKind == PROP_OBJECT && value.m_pObject) call.objects.append(value.m_pObject);
        if (value.m_nKind == PROP_OBJECT_LIST) call.objects = value.m_listObjects;
        m_received.append(call.objects);  // handed-over objects are ours now
        m_calls.append(call);
        return true;
    }
    bool IsCollectionItem() override { return m_item; }
    CString GetTypeName() override { return m_type; }
    CString GetID() override { return m_id; }

    // The calls SetProperty received for name.
    QList<SetPropertyCall> CallsFor(const QString &name) const {
        QList<SetPropertyCall> calls;
        for (const SetPropertyCall &c : m_calls)
            if (c.name == name) calls.append(c);
        return calls;
    }

    QString m_type, m_id;
    bool m_item;
    QList<FakeProperty> m_props;
    QStringList m_rejected;     // listed, but GetProperty says no
    int m_countOverride = -1;   // a count other than the names listed
    QList<SetPropertyCall> m_calls;
    CPtrList m_received;
};

// Makes FakeObjects from a prototype builder; counts what it makes.
class FakeFactory : public IObjectFactory {
public:
    explicit FakeFactory(std::function<FakeObject *()> make) : m_make(std::move(make)) {}
    ISerializable *CreateObject() override {
        if (m_failAfter >= 0 && m_created >= m_failAfter) return nullptr;
        ++m_created;
        return m_make();
    }
    void DestroyObject(ISerializable *object) override {
        if (!object) return;
        ++m_destroyed;
        delete object;
    }
    std::function<FakeObject *()> m_make;
    int m_created = 0;
    int m_destroyed = 0;
    int m_failAfter = -1;  // CreateObject gives null once this many were made
};

// Records message boxes instead of showing them.
class MessageBoxRecorder {
public:
    MessageBoxRecorder() {
        m_previous = SetMessageBoxHandler([this](const QString &text) { m_texts.append(text); });
    }
    ~MessageBoxRecorder() { SetMessageBoxHandler(m_previous); }
    QStringList m_texts;

private:
    MessageBoxHandler m_previous;
};

// A temporary folder with a file path in it.
class TempFolder {
public:
    QString Path(const QString &name = QStringLiteral("test.xml")) const { return m_dir.filePath(name); }
    QString Dir() const { return m_dir.path(); }
    static QByteArray Read(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void Write(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Names in the folder, to catch stray temporary files.
    QStringList Entries() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

private:
    QTemporaryDir m_dir;
};
