#include "XmlDocument.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Utf8(const QString &text) { return text.toStdString(); }
QString FromUtf8(const char *text) { return QString::fromUtf8(text); }

XmlDocument::SaveHook &BeforeRenameHook() {
    static XmlDocument::SaveHook hook;
    return hook;
}

XmlDocumentFactory &DocumentFactory() {
    static XmlDocumentFactory factory;
    return factory;
}

void AppendText(pugi::xml_node node, QString &out) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out += FromUtf8(child.value());
        else if (child.type() == pugi::node_element)
            AppendText(child, out);
    }
}

pugi::xpath_query Compile(const QString &pattern, const XmlVariables &variables, pugi::xpath_variable_set &set) {
    for (const auto &[name, value] : variables)
        if (!set.set(Utf8(name).c_str(), Utf8(value).c_str())) throw CComError(E_INVALIDARG);
    try {
        return pugi::xpath_query(Utf8(pattern).c_str(), &set);
    } catch (const pugi::xpath_exception &) {
        throw CComError(E_FAIL);
    }
}

class ByteWriter : public pugi::xml_writer {
public:
    void write(const void *data, size_t size) override {
        m_bytes.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
    }
    QByteArray m_bytes;
};

[[noreturn]] void RaiseErrno(int error) { throw CComError(HResultFromErrno(error)); }

// Mode for a new file: what the old one had, else 0666 less the umask.
mode_t NewFileMode(const QByteArray &path) {
    struct stat old {};
    if (::stat(path.constData(), &old) == 0) return old.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void WriteAll(int fd, const QByteArray &data) {
    const char *p = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            RaiseErrno(errno);
        }
        p += n;
        left -= n;
    }
}

// Writes data to a temporary file beside path, flushes it to disk and renames
// it over path, so path holds either the old or the whole new content.
void ReplaceFileAtomically(const QString &path, const QByteArray &data) {
    if (path.isEmpty()) RaiseErrno(ENOENT);
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) RaiseErrno(errno);
    try {
        try {
            if (::fchmod(fd, NewFileMode(target)) != 0) RaiseErrno(errno);
            WriteAll(fd, data);
            if (::fsync(fd) != 0) RaiseErrno(errno);
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (::close(fd) != 0) RaiseErrno(errno);
        if (BeforeRenameHook()) BeforeRenameHook()(QFile::decodeName(temp));
        if (::rename(temp.constData(), target.constData()) != 0) RaiseErrno(errno);
    } catch (...) {
        ::unlink(temp.constData());
        throw;
    }
    // Make the rename itself durable; a failure here loses nothing written.
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

bool IsNameStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u':' || c.unicode() >= 0x80;
}

bool IsNameChar(QChar c) {
    return IsNameStart(c) || c.isDigit() || c == u'-' || c == u'.';
}

}  // namespace

bool IsXmlName(const QString &name) {
    if (name.isEmpty() || !IsNameStart(name.front())) return false;
    for (QChar c : name)
        if (!IsNameChar(c) || c.isSpace()) return false;
    return true;
}

// ---- XmlNode ---------------------------------------------------------------

QString XmlNode::Name() const {
    if (IsAttribute()) return FromUtf8(m_node.attribute().name());
    return FromUtf8(m_node.node().name());
}

QString XmlNode::GetText() const {
    if (IsNull()) throw CComError(E_POINTER);
    if (IsAttribute()) return FromUtf8(m_node.attribute().value());
    const pugi::xml_node node = m_node.node();
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) return FromUtf8(node.value());
    QString text;
    AppendText(node, text);
    return text;
}

void XmlNode::PutText(const QString &text) {
    if (IsNull()) throw CComError(E_POINTER);
    if (IsAttribute()) {
        if (!m_node.attribute().set_value(Utf8(text).c_str())) throw CComError(E_OUTOFMEMORY);
        return;
    }
    pugi::xml_node node = m_node.node();
    if (node.type() != pugi::node_element) throw CComError(E_FAIL);
    while (node.first_child()) node.remove_child(node.first_child());
    if (!text.isEmpty() && !node.append_child(pugi::node_pcdata).set_value(Utf8(text).c_str()))
        throw CComError(E_OUTOFMEMORY);
}

XmlNode XmlNode::FirstChild() const {
    if (IsNull()) throw CComError(E_POINTER);
    if (IsAttribute()) return XmlNode();
    return XmlNode(pugi::xpath_node(m_node.node().first_child()));
}

XmlNode XmlNode::AppendChild(const XmlNode &child) {
    if (IsNull() || child.IsNull()) throw CComError(E_POINTER);
    if (IsAttribute() || child.IsAttribute()) throw CComError(E_INVALIDARG);
    pugi::xml_node parent = m_node.node();
    pugi::xml_node node = child.m_node.node();
    if (parent.type() == pugi::node_document && node.type() == pugi::node_element &&
        parent.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; }))
        throw CComError(E_FAIL);  // a document has one root element
    pugi::xml_node appended;
    if (node.root() == parent.root()) {
        appended = parent.append_move(node);
    } else {
        // Created outside the tree: copy it in. The detached original stays
        // where it is, so no handle to it is left dangling.
        appended = parent.append_copy(node);
    }
    if (!appended) throw CComError(E_INVALIDARG);
    return XmlNode(pugi::xpath_node(appended));
}

XmlNode XmlNode::SelectSingleNode(const QString &pattern, const XmlVariables &variables) const {
    if (IsNull()) throw CComError(E_POINTER);
    pugi::xpath_variable_set set;
    const pugi::xpath_query query = Compile(pattern, variables, set);
    try {
        return XmlNode(query.evaluate_node(m_node));
    } catch (const pugi::xpath_exception &) {
        throw CComError(E_FAIL);
    }
}

XmlNodeList XmlNode::SelectNodes(const QString &pattern, const XmlVariables &variables) const {
    if (IsNull()) throw CComError(E_POINTER);
    pugi::xpath_variable_set set;
    const pugi::xpath_query query = Compile(pattern, variables, set);
    pugi::xpath_node_set found;
    try {
        found = query.evaluate_node_set(m_node);
    } catch (const pugi::xpath_exception &) {
        throw CComError(E_FAIL);
    }
    found.sort();
    QList<XmlNode> nodes;
    nodes.reserve(static_cast<qsizetype>(found.size()));
    for (const pugi::xpath_node &n : found) nodes.append(XmlNode(n));
    return XmlNodeList(std::move(nodes));
}

XmlAttributeMap XmlNode::GetAttributes() const {
    if (IsNull() || IsAttribute() || m_node.node().type() != pugi::node_element) throw CComError(E_POINTER);
    return XmlAttributeMap(m_node.node());
}

XmlNode XmlNodeList::Item(int index) const {
    if (index < 0 || index >= Length()) return XmlNode();
    return m_nodes.at(index);
}

XmlNode XmlAttributeMap::GetNamedItem(const QString &name) const {
    const pugi::xml_attribute attribute = m_element.attribute(Utf8(name).c_str());
    if (!attribute) return XmlNode();
    return XmlNode(pugi::xpath_node(attribute, m_element));
}

void XmlAttributeMap::SetNamedItem(const XmlNode &attribute) {
    if (!attribute.IsAttribute()) throw CComError(E_INVALIDARG);
    const pugi::xml_attribute source = attribute.Attribute();
    pugi::xml_attribute target = m_element.attribute(source.name());
    if (!target) target = m_element.append_attribute(source.name());
    if (!target || !target.set_value(source.value())) throw CComError(E_OUTOFMEMORY);
}

// ---- XmlDocument -----------------------------------------------------------

XmlDocument::XmlDocument() = default;

XmlNode XmlDocument::Root() const { return XmlNode(pugi::xpath_node(m_doc)); }

XmlNode XmlDocument::CreateElement(const QString &name) {
    if (!IsXmlName(name)) throw CComError(E_INVALIDARG);
    pugi::xml_node node = m_scratch.append_child(Utf8(name).c_str());
    if (!node) throw CComError(E_OUTOFMEMORY);
    return XmlNode(pugi::xpath_node(node));
}

XmlNode XmlDocument::CreateAttribute(const QString &name) {
    if (!IsXmlName(name)) throw CComError(E_INVALIDARG);
    pugi::xml_node holder = m_scratch.append_child("attribute");
    pugi::xml_attribute attribute = holder ? holder.append_attribute(Utf8(name).c_str()) : pugi::xml_attribute();
    if (!attribute) throw CComError(E_OUTOFMEMORY);
    return XmlNode(pugi::xpath_node(attribute, holder));
}

XmlLoadStatus XmlDocument::Load(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    // Only a regular file is parsed: a folder or a device would make the
    // engine size or read something that is no document.
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        const int error = errno;
        m_doc.reset();
        return error == ENOENT || error == ENOTDIR ? XmlLoadStatus::NotFound : XmlLoadStatus::Unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        m_doc.reset();
        return XmlLoadStatus::Unreadable;
    }
    const pugi::xml_parse_result result = m_doc.load_file(name.constData());
    if (result) return XmlLoadStatus::Loaded;
    m_doc.reset();
    switch (result.status) {
    case pugi::status_file_not_found: return XmlLoadStatus::NotFound;
    case pugi::status_io_error:
    case pugi::status_out_of_memory: return XmlLoadStatus::Unreadable;
    default: return XmlLoadStatus::Malformed;
    }
}

QByteArray XmlDocument::ToBytes() const {
    ByteWriter writer;
    m_doc.save(writer, PUGIXML_TEXT(""), pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.m_bytes;
}

void XmlDocument::Save(const QString &path) const { ReplaceFileAtomically(path, ToBytes()); }

XmlDocument::SaveHook XmlDocument::SetBeforeRenameHook(SaveHook hook) {
    return std::exchange(BeforeRenameHook(), std::move(hook));
}

std::unique_ptr<XmlDocument> CreateXmlDocument() {
    if (DocumentFactory()) return DocumentFactory()();
    return std::make_unique<XmlDocument>();
}

XmlDocumentFactory SetXmlDocumentFactory(XmlDocumentFactory factory) {
    return std::exchange(DocumentFactory(), std::move(factory));
}
