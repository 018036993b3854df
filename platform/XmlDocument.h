// A small XML document object over pugixml with the operations the settings
// serializer needs: create element and attribute, first child, append child,
// XPath 1.0 selection, text, attribute maps, load and atomic save. Failures
// are raised as CComError.
#pragma once

#include "ComError.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <utility>
#include <vector>

class XmlDocument;

// XPath variables, all of string type: bound values are compared literally
// and never become part of the expression.
using XmlVariables = std::vector<std::pair<QString, QString>>;

class XmlAttributeMap;
class XmlNodeList;

// A handle of an element, an attribute or the document; null when empty.
// Handles do not own; they stay valid while the document lives.
class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(pugi::xpath_node node) : m_node(node) {}

    bool IsNull() const { return !m_node; }
    explicit operator bool() const { return static_cast<bool>(m_node); }
    bool IsAttribute() const { return static_cast<bool>(m_node.attribute()); }
    bool operator==(const XmlNode &other) const { return m_node == other.m_node; }

    QString Name() const;
    // Text of the node and all its descendants (an attribute: its value).
    QString GetText() const;
    // Makes text the node's only content; an empty text leaves it empty.
    // Characters XML does not allow (most C0 controls, U+FFFE, U+FFFF) are
    // left out.
    void PutText(const QString &text);
    XmlNode FirstChild() const;
    // Appends child as the last child; a node standing elsewhere in the tree
    // moves. Returns the node in the tree: for a newly created child that is
    // a copy, and the given handle stays detached.
    XmlNode AppendChild(const XmlNode &child);
    // First match in document order, or a null node.
    XmlNode SelectSingleNode(const QString &pattern, const XmlVariables &variables = {}) const;
    XmlNodeList SelectNodes(const QString &pattern, const XmlVariables &variables = {}) const;
    // The attribute map of an element; raises E_POINTER for other nodes.
    XmlAttributeMap GetAttributes() const;

    pugi::xml_node Element() const { return m_node.node(); }
    pugi::xml_attribute Attribute() const { return m_node.attribute(); }

private:
    friend class XmlDocument;
    pugi::xpath_node m_node;
};

class XmlNodeList {
public:
    XmlNodeList() = default;
    explicit XmlNodeList(QList<XmlNode> nodes) : m_nodes(std::move(nodes)) {}
    int Length() const { return static_cast<int>(m_nodes.size()); }
    // A null node for an index out of range.
    XmlNode Item(int index) const;

private:
    QList<XmlNode> m_nodes;
};

class XmlAttributeMap {
public:
    explicit XmlAttributeMap(pugi::xml_node element) : m_element(element) {}
    // The attribute of that name, or a null node.
    XmlNode GetNamedItem(const QString &name) const;
    // Sets the attribute on the element, replacing one of the same name.
    void SetNamedItem(const XmlNode &attribute);

private:
    pugi::xml_node m_element;
};

enum class XmlLoadStatus { Loaded, NotFound, Unreadable, Malformed };

// Bounds of a document Load takes: larger files are not read (Unreadable),
// deeper element nesting is Malformed. Save writes no larger file.
constexpr qint64 kMaxXmlFileBytes = 16 * 1024 * 1024;
constexpr int kMaxXmlDepth = 256;

class XmlDocument {
public:
    XmlDocument();
    XmlDocument(const XmlDocument &) = delete;
    XmlDocument &operator=(const XmlDocument &) = delete;

    // The document node itself (parent of the root element).
    XmlNode Root() const;
    XmlNode FirstChild() const { return Root().FirstChild(); }
    // A new element outside the tree; raises E_INVALIDARG for a name that is
    // no XML name.
    XmlNode CreateElement(const QString &name);
    XmlNode CreateAttribute(const QString &name);

    // Paths name files by the bytes FileNameBytes gives for them.

    // Replaces the document with the file's content. Whatever goes wrong the
    // document is left empty and the status says why; nothing is raised.
    // NotFound: no such name. Unreadable: there but not read (no regular
    // file, a link to nothing, no permission, an I/O error, too large, out of
    // memory). Malformed: read but not XML as the engine would keep it
    // faithfully (not UTF-8, another declared encoding, a character XML does
    // not allow: raw anywhere, or by reference in a text or attribute value;
    // nesting deeper than kMaxXmlDepth). A document type declaration is
    // skipped unread: it defines no entities and its references are not
    // looked at.
    XmlLoadStatus Load(const QString &path);
    // Writes the document as raw UTF-8 without declaration, so that every
    // text reads back as itself: a carriage return in text as "&#13;", and a
    // text of white space alone with each character as a reference ("&#32;",
    // "&#9;", "&#10;", "&#13;"). A document larger than kMaxXmlFileBytes is
    // not written (EFBIG). The file is replaced atomically (temporary file in
    // the same folder, flushed, then renamed); a failure raises and leaves
    // any old file untouched. A path that is a symbolic link keeps it: the
    // link's target is replaced.
    void Save(const QString &path) const;

    // The serialised text as Save writes it.
    QByteArray ToBytes() const;

    // Test seam: called after the temporary file is written and flushed,
    // before the rename. Returns the previous hook.
    using SaveHook = std::function<void(const QString &tempPath)>;
    static SaveHook SetBeforeRenameHook(SaveHook hook);

private:
    friend class XmlNode;
    pugi::xml_document m_doc;
    // Holds created nodes until they are appended into the tree.
    pugi::xml_document m_scratch;
};

// Whether name is usable as an element or attribute name.
bool IsXmlName(const QString &name);

// Creates the document for the serializer; a test seam can make it fail
// (returns null), as when the XML component is absent.
using XmlDocumentFactory = std::function<std::unique_ptr<XmlDocument>()>;
std::unique_ptr<XmlDocument> CreateXmlDocument();
XmlDocumentFactory SetXmlDocumentFactory(XmlDocumentFactory factory);
