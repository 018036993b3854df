/*
 * Stores ISerializable objects as XML elements and rebuilds them through their factories.
 * WriteObject picks an XPath pattern from whether the object is a collection item and whether it
 * has a parent element. It finds or creates the element and writes each property by kind,
 * recursing for nested objects. ReadObjects selects elements with matching patterns and fills
 * fresh factory objects. PendingObject and PendingObjects destroy, through the factory, any object
 * a read created and has not yet passed on, so only objects appended to the caller's list survive
 * an exception.
 */
#include "CXMLSerializer.h"

#include "ComError.h"
#include "MessageBox.h"

namespace {

// The look-up patterns bind the ID as the XPath variable $id, so an ID is
// always compared as a literal, whatever characters it holds. Type, property
// and root names come from our own classes and go into the pattern as they are.
XmlVariables IdVariable(const CString &id) { return {{QStringLiteral("id"), id}}; }

// Objects a read made and has not handed on yet: destroyed through their
// factory unless released, so an error leaves nothing behind.
class PendingObjects {
public:
    explicit PendingObjects(IObjectFactory *factory) : m_factory(factory) {}
    // Only entries from m_handedOver onward are destroyed; earlier ones already belong to whoever
    // received them. A null factory destroys nothing.
    ~PendingObjects() {
        if (!m_factory) return;
        for (qsizetype i = m_handedOver; i < m_list.size(); ++i) m_factory->DestroyObject(m_list.at(i));
    }
    PendingObjects(const PendingObjects &) = delete;
    PendingObjects &operator=(const PendingObjects &) = delete;

    CPtrList *List() { return &m_list; }
    const CPtrList &Objects() const { return m_list; }
    // count is how many leading entries are now owned elsewhere; after HandOver(2) on a
    // three-entry list, only the third is destroyed.
    void HandOver(qsizetype count) { m_handedOver = count; }

private:
    IObjectFactory *m_factory;
    CPtrList m_list;
    qsizetype m_handedOver = 0;
};

// One object owned by the current read until it is handed on.
class PendingObject {
public:
    PendingObject(IObjectFactory *factory, ISerializable *object) : m_factory(factory), m_object(object) {}
    ~PendingObject() {
        if (m_object) m_factory->DestroyObject(m_object);
    }
    PendingObject(const PendingObject &) = delete;
    PendingObject &operator=(const PendingObject &) = delete;

    ISerializable *Get() const { return m_object; }
    // After Release the destructor sees null and destroys nothing, so the caller now owns the
    // object.
    ISerializable *Release() { return std::exchange(m_object, nullptr); }

private:
    IObjectFactory *m_factory;
    ISerializable *m_object;
};

// Raises CInvalidArgException when GetPropertyNames reports more names than it appended, instead
// of reading past the list.
const CString &NameAt(const CStringList &names, std::int32_t i) {
    if (i < 0 || i >= names.size()) throw CInvalidArgException();
    return names.at(i);
}

}  // namespace

CXMLSerializer::CXMLSerializer(const CString &filePath, const CString &rootName, bool readMode) {
    try {
        m_pDocument = CreateXmlDocument();
        m_strFilePath = filePath;
        m_strRootName = rootName;
        if (readMode) {
            // The load outcome is recorded in m_loadStatus rather than raised; callers read it
            // through LoadStatus().
            LoadFile();
        } else {
            m_bSaveOnDestroy = true;
            CreateElement(m_strRootName, RequireDocument().Root());
        }
    } catch (const CComError &) {
        // Only CComError is caught here; any other exception from creating or loading leaves the
        // constructor.
        AfxMessageBox(QStringLiteral("Error in infering global settings"), MB_OK);
    }
}

CXMLSerializer::~CXMLSerializer() {
    // A read-mode serializer has nothing new to say: writing back would
    // replace the user's file by the engine's copy, or by an empty document
    // when the file did not load.
    if (!m_bSaveOnDestroy || m_strFilePath.isEmpty() || !m_pDocument) return;
    try {
        m_pDocument->Save(m_strFilePath);
    } catch (...) {
        // Never raise from here; the old file is still whole.
    }
}

XmlDocument &CXMLSerializer::RequireDocument() const {
    // Every document access goes through here, so use after a failed construction raises
    // CComError(E_POINTER) instead of dereferencing null.
    if (!m_pDocument) throw CComError(E_POINTER);
    return *m_pDocument;
}

void CXMLSerializer::LoadFile() { m_loadStatus = RequireDocument().Load(m_strFilePath); }

// Examples: "Class" gives "Classes", "Item" gives "Items".
CString CXMLSerializer::Pluralize(const CString &name) {
    if (name.isEmpty()) throw COleException(E_INVALIDARG);
    const QChar last = name.back();
    if (last == u's' || last == u'S') return name + QStringLiteral("es");
    if (last == u'y' || last == u'Y') return name + QStringLiteral("ies");
    return name + QStringLiteral("s");
}

bool CXMLSerializer::WriteAll(CPtrList &objects) {
    bool result = true;
    // Each WriteObject call saves the file, so objects written before a failure are already on
    // disk.
    for (qsizetype i = 0; result && i < objects.size(); ++i) result = WriteObject(objects.at(i), XmlNode());
    return result;
}

bool CXMLSerializer::Write(ISerializable *object) { return WriteObject(object, XmlNode()); }

bool CXMLSerializer::WriteObject(ISerializable *object, XmlNode parent) {
    if (!object) return false;
    const CString typeName = object->GetTypeName();
    const CString id = object->GetID();
    const bool item = object->IsCollectionItem();
    // Pluralize raises on an empty name, so it is called only when the object is a collection
    // item.
    const CString plural = item ? Pluralize(typeName) : CString();

    CString pattern;
    // A top-level object is searched from the root and a nested one relative to its parent
    // element; collection items sit one level deeper, inside their container. Example: a non-item
    // of type GlobalSettings with no parent under root Tevrin gives
    // "//Tevrin/GlobalSettings[id=$id]".
    if (!item && parent.IsNull())
        pattern = QStringLiteral("//%1/%2[id=$id]").arg(m_strRootName, typeName);
    else if (!item)
        pattern = QStringLiteral("%1[id=$id]").arg(typeName);
    else if (parent.IsNull())
        pattern = QStringLiteral("//%1/%2/%3[id=$id]").arg(m_strRootName, plural, typeName);
    else
        pattern = QStringLiteral("%1s/%2[id=$id]").arg(plural, typeName);

    XmlDocument &document = RequireDocument();
    XmlNode workingParent = parent;
    // Without a parent, the search starts at the document's first child; when the document is
    // still empty, that child is created from m_strRootName.
    if (workingParent.IsNull()) {
        workingParent = document.FirstChild();
        if (workingParent.IsNull()) workingParent = CreateElement(m_strRootName, document.Root());
    }

    // A match means the existing element is updated in place rather than written a second time.
    XmlNode element = workingParent.SelectSingleNode(pattern, IdVariable(id));
    XmlNode container;
    // An item without an element needs a container to go into; one already found below the root is
    // reused.
    if (element.IsNull() && item) {
        const CString containerName = typeName + QStringLiteral("s");
        container = workingParent.SelectSingleNode(QStringLiteral("//%1/%2").arg(m_strRootName, containerName));
        if (container.IsNull()) container = CreateElement(containerName, workingParent);
    }

    CStringList names;
    CPropertyValue value;
    const std::int32_t count = object->GetPropertyNames(names);
    for (std::int32_t i = 0; i < count; ++i) {
        value.m_strName = NameAt(names, i);
        if (!object->GetProperty(value.m_strName, value)) continue;
        // The element is created at the first property GetProperty answers, so an object reporting
        // no property leaves no element behind.
        if (element.IsNull()) {
            element = CreateElement(typeName, item ? container : workingParent);
            // An empty ID writes no attribute.
            if (!id.isEmpty()) SetAttribute(element, QStringLiteral("ID"), id);
        }
        switch (value.m_nKind) {
        case PROP_TEXT:
            WriteTextProperty(element, value, false);
            break;
        // Entries use forceNew so that repeated names become separate children instead of
        // overwriting one child.
        case PROP_TEXT_LIST: {
            const XmlNode list = CreateElement(Pluralize(value.m_strName), element);
            for (const CString &text : std::as_const(value.m_listTexts))
                WriteTextProperty(list, CPropertyValue(value.m_strName, text), true);
            break;
        }
        case PROP_OBJECT:
            // Nested objects go under this element; a null nested object writes nothing.
            WriteObject(value.m_pObject, element);
            break;
        case PROP_OBJECT_LIST: {
            const XmlNode list = CreateElement(Pluralize(value.m_strName), element);
            const CPtrList objects = value.m_listObjects;
            for (ISerializable *nested : objects) WriteObject(nested, list);
            break;
        }
        default:
            break;
        }
    }

    // Runs at the end of every call, nested ones included, so the file is rewritten once per
    // object written.
    document.Save(m_strFilePath);
    return true;
}

XmlNode CXMLSerializer::CreateElement(const CString &name, XmlNode parent) {
    const XmlNode node = RequireDocument().CreateElement(name);
    // With a null parent the detached element is returned; otherwise AppendChild's result is what
    // the caller uses.
    if (node.IsNull() || parent.IsNull()) return node;
    return parent.AppendChild(node);
}

bool CXMLSerializer::WriteTextProperty(XmlNode element, const CPropertyValue &value, bool forceNew) {
    if (element.IsNull()) return false;
    const CString name = value.GetName();
    const CString text = value.GetText();
    XmlNode child;
    // Without forceNew the first child of that name is reused, so a text property keeps one child
    // however often it is written.
    if (!forceNew) child = element.SelectSingleNode(name);
    if (child.IsNull()) child = CreateElement(name, element);
    if (child.IsNull()) return false;
    child.PutText(text);
    return true;
}

bool CXMLSerializer::SetAttribute(XmlNode element, const CString &name, const CString &value) {
    if (element.IsNull()) return false;
    try {
        XmlNode attribute = RequireDocument().CreateAttribute(name);
        if (attribute.IsNull()) return false;
        attribute.PutText(value);
        element.GetAttributes().SetNamedItem(attribute);
        return true;
    } catch (...) {
        return false;
    }
}

std::int32_t CXMLSerializer::Read(IObjectFactory *factory, CPtrList *objects) {
    return ReadObjects(factory, objects, XmlNode());
}

std::int32_t CXMLSerializer::ReadObjects(IObjectFactory *factory, CPtrList *objects, XmlNode parent) {
    if (!factory) return -1;
    // A throwaway object, made only to learn the type name, property names and item flag;
    // PendingObject destroys it on every return path.
    const PendingObject sample(factory, factory->CreateObject());
    if (!sample.Get()) return -1;
    // Checked after the factory is known to work, so a null list yields 0 while a broken factory
    // yields -1.
    if (!objects) return 0;

    const CString typeName = sample.Get()->GetTypeName();
    CStringList names;
    const std::int32_t count = sample.Get()->GetPropertyNames(names);
    if (count <= 0) return 0;

    CString pattern;
    const bool item = sample.Get()->IsCollectionItem();
    // These patterns match the write patterns without the ID filter, so every stored object of the
    // type is read. Example: "//Tevrin/GlobalSettings" selects each GlobalSettings element under
    // the root.
    if (!item && parent.IsNull())
        pattern = QStringLiteral("//%1/%2").arg(m_strRootName, typeName);
    else if (!item)
        pattern = typeName;
    else if (parent.IsNull())
        pattern = QStringLiteral("//%1/%2s/%2").arg(m_strRootName, typeName);
    else
        pattern = QStringLiteral("%1s/%1").arg(typeName);

    XmlNode context = parent;
    if (context.IsNull()) {
        context = RequireDocument().FirstChild();
        // A document with no root element reads as zero objects.
        if (context.IsNull()) return 0;
    }

    const XmlNodeList selection = context.SelectNodes(pattern);
    std::int32_t appended = 0;
    for (int i = 0; i < selection.Length(); ++i) {
        const XmlNode element = selection.Item(i);
        if (element.IsNull()) continue;
        PendingObject object(factory, factory->CreateObject());
        if (!object.Get()) continue;  // the factory gave up: nothing to fill for this element
        for (std::int32_t n = 0; n < count; ++n) {
            const CString &name = NameAt(names, n);
            CPropertyValue value(name);
            // GetProperty on the fresh object supplies the kind and, for object kinds, the factory
            // to read with; names it does not know are skipped.
            if (!object.Get()->GetProperty(name, value)) continue;
            switch (value.m_nKind) {
            case PROP_TEXT:
                // A missing child leaves the object's own value; a text list, by contrast, is set
                // even when nothing was found.
                if (ReadProperty(element, value)) object.Get()->SetProperty(name, value);
                break;
            case PROP_TEXT_LIST:
                ReadProperty(element, value);
                object.Get()->SetProperty(name, value);
                break;
            case PROP_OBJECT: {
                PendingObjects nested(value.m_pFactory);
                ReadObjects(value.m_pFactory, nested.List(), element);
                for (qsizetype k = 0; k < nested.Objects().size(); ++k) {
                    CPropertyValue one;
                    one.m_nKind = PROP_OBJECT;
                    one.m_pObject = nested.Objects().at(k);
                    one.m_pFactory = value.m_pFactory;
                    // HandOver runs before SetProperty, so object k counts as owned by the
                    // receiver even if SetProperty raises; only later ones are destroyed. Each
                    // object arrives as its own PROP_OBJECT value.
                    nested.HandOver(k + 1);
                    object.Get()->SetProperty(name, one);
                }
                break;
            }
            case PROP_OBJECT_LIST: {
                // Each container element yields one PROP_OBJECT_LIST value, whose objects are
                // handed over together before SetProperty.
                const XmlNodeList containers = element.SelectNodes(Pluralize(name));
                for (int c = 0; c < containers.Length(); ++c) {
                    const XmlNode container = containers.Item(c);
                    if (container.IsNull()) continue;
                    PendingObjects nested(value.m_pFactory);
                    ReadObjects(value.m_pFactory, nested.List(), container);
                    CPropertyValue list(name);
                    list.m_pFactory = value.m_pFactory;
                    list.SetObjectList(nested.Objects());
                    nested.HandOver(nested.Objects().size());
                    object.Get()->SetProperty(name, list);
                }
                break;
            }
            default:
                break;
            }
        }
        // Ownership passes to the caller's list here; an exception before this line destroys the
        // half-filled object.
        objects->append(object.Release());
        ++appended;
    }
    return appended;
}

bool CXMLSerializer::ReadProperty(XmlNode element, CPropertyValue &value) {
    if (element.IsNull()) return false;
    if (value.m_nKind == PROP_TEXT) {
        // The first child with the property's name supplies the text.
        const XmlNode child = element.SelectSingleNode(value.m_strName);
        if (child.IsNull()) return false;
        value.m_strText = child.GetText();
        value.m_pObject = nullptr;
        value.m_nKind = PROP_TEXT;
        return true;
    }
    if (value.m_nKind == PROP_TEXT_LIST) {
        // Appends across every container with the plural name and keeps entries already in the
        // value. Example: name "Tag" reads each "Tag" inside every "Tags" child.
        const XmlNodeList containers = element.SelectNodes(Pluralize(value.m_strName));
        for (int c = 0; c < containers.Length(); ++c) {
            const XmlNode container = containers.Item(c);
            if (container.IsNull()) continue;
            const XmlNodeList items = container.SelectNodes(value.m_strName);
            for (int i = 0; i < items.Length(); ++i)
                if (const XmlNode text = items.Item(i); !text.IsNull()) value.m_listTexts.append(text.GetText());
        }
        // True even when no container exists; any other kind reads nothing and returns false.
        return true;
    }
    return false;
}

bool CXMLSerializer::GetAttribute(XmlNode element, const CString &name, CString &text) {
    if (element.IsNull()) return false;
    try {
        const XmlNode attribute = element.GetAttributes().GetNamedItem(name);
        if (attribute.IsNull()) return false;
        text = attribute.GetText();
        return true;
    } catch (...) {
        return false;
    }
}
