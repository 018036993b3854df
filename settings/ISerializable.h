// Contracts between the object serializer and the objects it stores: the
// property value record, the stored object, its factory and the serializer.
#pragma once

#include "WideString.h"

#include <QList>
#include <cstdint>

class ISerializable;
class IObjectFactory;

// List of object pointers; a list never owns the objects it points to.
using CPtrList = QList<ISerializable *>;

enum PropertyKind : std::int32_t {
    PROP_NONE = 0,
    PROP_TEXT = 1,
    PROP_TEXT_LIST = 2,
    PROP_OBJECT = 3,
    PROP_OBJECT_LIST = 4,
};

// One property of an object as the serializer passes it. Only the member the
// kind names carries meaning. The record owns its strings and list nodes,
// never the objects or the factory it points to.
class CPropertyValue {
public:
    CPropertyValue() = default;
    explicit CPropertyValue(const CString &name) : m_strName(name) {}
    CPropertyValue(const CString &name, const CString &text)
        : m_nKind(PROP_TEXT), m_strName(name), m_strText(text) {}
    CPropertyValue(const CString &name, ISerializable *object)
        : m_nKind(PROP_OBJECT), m_strName(name), m_pObject(object) {}

    CString GetName() const { return m_strName; }
    CString GetText() const { return m_strText; }

    // Makes the record a text value; lists and factory are left as they are.
    void SetText(const CString &text) {
        m_strText = text;
        m_pObject = nullptr;
        m_nKind = PROP_TEXT;
    }

    // Makes the record an object list holding copies of the given pointers.
    void SetObjectList(const CPtrList &objects) {
        m_listObjects = objects;
        m_pObject = nullptr;
        m_nKind = PROP_OBJECT_LIST;
    }

    std::int32_t m_nKind = PROP_NONE;
    CString m_strName;
    CString m_strText;
    ISerializable *m_pObject = nullptr;
    CStringList m_listTexts;
    CPtrList m_listObjects;
    IObjectFactory *m_pFactory = nullptr;
};

// An object the serializer can store.
class ISerializable {
public:
    virtual ~ISerializable() = default;
    // Appends the property names in storing order; returns how many.
    virtual std::int32_t GetPropertyNames(CStringList &names) = 0;
    // Fills value for a known name (exact match) and returns true; false
    // leaves value untouched.
    virtual bool GetProperty(const CString &name, CPropertyValue &value) = 0;
    // Stores value into the named property; false when there is none.
    virtual bool SetProperty(const CString &name, const CPropertyValue &value) = 0;
    virtual bool IsCollectionItem() = 0;
    virtual CString GetTypeName() = 0;
    virtual CString GetID() = 0;
};

// Creates the objects of one type for the reader. Objects are never destroyed
// through this interface, hence no virtual destructor.
class IObjectFactory {
public:
    virtual ISerializable *CreateObject() = 0;
    // Destroys an object CreateObject made; null is ignored.
    virtual void DestroyObject(ISerializable *object) = 0;

protected:
    ~IObjectFactory() = default;
};

class ISerializer {
public:
    virtual ~ISerializer() = default;
    virtual bool WriteAll(CPtrList &objects) = 0;
    virtual bool Write(ISerializable *object) = 0;
    // Appends every stored top-level object of the factory's type; returns
    // the count, -1 for a null factory or one that makes no object.
    virtual std::int32_t Read(IObjectFactory *factory, CPtrList *objects) = 0;
};
