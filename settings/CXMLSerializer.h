// The XML object serializer: binds one XML document to one file. Write mode
// starts a document holding only the root element and saves it after every
// written object and once more when destroyed; read mode loads the file and
// never writes it back.
#pragma once

#include "ISerializable.h"
#include "XmlDocument.h"

#include <memory>

class CXMLSerializer : public ISerializer {
public:
    // Never raises a COM error: a failure shows "Error in infering global
    // settings" and leaves the serializer as far as it got.
    CXMLSerializer(const CString &filePath, const CString &rootName, bool readMode);
    // Write mode only: saves the document when the path is not empty and the
    // document exists. Never raises.
    ~CXMLSerializer() override;
    CXMLSerializer(const CXMLSerializer &) = delete;
    CXMLSerializer &operator=(const CXMLSerializer &) = delete;

    // Writes the objects in list order; stops at the first that fails.
    bool WriteAll(CPtrList &objects) override;
    bool Write(ISerializable *object) override;
    std::int32_t Read(IObjectFactory *factory, CPtrList *objects) override;

    // Container name of a list property: "es" after s/S, "ies" after y/Y,
    // else "s". An empty name raises COleException(E_INVALIDARG).
    static CString Pluralize(const CString &name);

    // Writes object under parent (null: under the root element) and saves
    // the document. False only for a null object.
    bool WriteObject(ISerializable *object, XmlNode parent);
    // A new element, appended to parent when one is given.
    XmlNode CreateElement(const CString &name, XmlNode parent);
    bool WriteTextProperty(XmlNode element, const CPropertyValue &value, bool forceNew);
    // False on any failure; never raises.
    bool SetAttribute(XmlNode element, const CString &name, const CString &value);

    // Appends the objects of the factory's type under parent (null: under the
    // root element) in document order; returns how many, -1 for a null
    // factory or one that makes no object.
    std::int32_t ReadObjects(IObjectFactory *factory, CPtrList *objects, XmlNode parent);
    // Fills a PROP_TEXT or PROP_TEXT_LIST value from the element's children.
    static bool ReadProperty(XmlNode element, CPropertyValue &value);
    // Text of the element's named attribute; false (output unchanged) when
    // there is none or anything fails. Never raises.
    static bool GetAttribute(XmlNode element, const CString &name, CString &text);

    // How the read-mode load ended (NotFound in write mode).
    XmlLoadStatus LoadStatus() const { return m_loadStatus; }
    XmlDocument *Document() const { return m_pDocument.get(); }

private:
    void LoadFile();
    XmlDocument &RequireDocument() const;

    CString m_strFilePath;
    CString m_strRootName;
    std::unique_ptr<XmlDocument> m_pDocument;
    bool m_bSaveOnDestroy = false;
    XmlLoadStatus m_loadStatus = XmlLoadStatus::NotFound;
};
