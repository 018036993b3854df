#include "XmlDocument.h"

#include "FileName.h"
#include "Utf8.h"

#include <QStringDecoder>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Utf8(const QString &text) { return text.toStdString(); }
// Each text and attribute value is decoded alone, so a U+FEFF it begins with
// is its own character: only the file's first bytes may be a byte-order mark,
// and the engine has taken that one already. QString::fromUtf8 would drop it.
QString FromUtf8(const char *text) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(text));
}

// XML 1.0 Char: what a document may hold, raw or by reference.
bool IsXmlChar(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Character data as the document can hold it: the characters XML 1.0 does
// not allow at all (most C0 controls, U+FFFE, U+FFFF) are left out, so that
// what is saved always reads back. Surrogates are kept: their pairs are
// characters beyond U+FFFF.
std::string XmlText(const QString &text) {
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (IsXmlChar(u) || QChar::isSurrogate(u)) kept.append(c);
    }
    return kept.toStdString();
}

XmlDocument::SaveHook &BeforeRenameHook() {
    static XmlDocument::SaveHook hook;
    return hook;
}

XmlDocumentFactory &DocumentFactory() {
    static XmlDocumentFactory factory;
    return factory;
}

// Text of every character-data node below node in document order. Walks
// the tree without recursion, so no nesting depth can exhaust the stack.
void AppendText(pugi::xml_node node, QString &out) {
    pugi::xml_node child = node.first_child();
    while (child) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            out += FromUtf8(child.value());
        if (child.type() == pugi::node_element && child.first_child()) {
            child = child.first_child();
            continue;
        }
        while (!child.next_sibling() && child.parent() != node) child = child.parent();
        child = child.next_sibling();
    }
}

// Deepest element nesting of the document, counted without recursion; stops
// counting once limit is passed.
int NestingDepth(const pugi::xml_node document, int limit) {
    int depth = 0, deepest = 0;
    pugi::xml_node node = document.first_child();
    while (node) {
        if (node.type() == pugi::node_element) deepest = std::max(deepest, depth + 1);
        if (deepest > limit) break;
        if (node.first_child()) {
            node = node.first_child();
            ++depth;
            continue;
        }
        while (node && !node.next_sibling()) {
            node = node.parent();
            --depth;
            if (node == document) return deepest;
        }
        if (node) node = node.next_sibling();
    }
    return deepest;
}

bool StartsWith(const unsigned char *p, const unsigned char *end, const char *text) {
    const std::size_t n = std::strlen(text);
    return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, text, n) == 0;
}

// The encoding named by a leading XML declaration ("" when none is named).
std::string DeclaredEncoding(const unsigned char *p, const unsigned char *end) {
    if (!StartsWith(p, end, "<?xml") || end - p < 6 || !std::isspace(p[5])) return {};
    const unsigned char *close = p;
    while (close < end && !StartsWith(close, end, "?>")) ++close;
    const std::string declaration(p, close);
    const std::size_t at = declaration.find("encoding");
    if (at == std::string::npos) return {};
    std::size_t i = at + 8;
    while (i < declaration.size() && std::isspace(static_cast<unsigned char>(declaration[i]))) ++i;
    if (i >= declaration.size() || declaration[i] != '=') return {};
    ++i;
    while (i < declaration.size() && std::isspace(static_cast<unsigned char>(declaration[i]))) ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return "?";
    const std::size_t stop = declaration.find(declaration[i], i + 1);
    if (stop == std::string::npos) return "?";
    return declaration.substr(i + 1, stop - i - 1);
}

// Whether the bytes are what the engine reads as they are meant: UTF-8 (a
// declared encoding, if any, says so) holding only characters XML allows.
// Both hold for every byte of a document whatever construct it stands in, so
// this needs no reading of the markup; references are checked where the
// engine hands over their values (DecodeReferences).
bool IsXmlCharsInUtf8(const QByteArray &bytes) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const unsigned char *const end = p + bytes.size();
    if (StartsWith(p, end, "\xEF\xBB\xBF")) p += 3;
    const std::string encoding = DeclaredEncoding(p, end);
    if (!encoding.empty() && ::strcasecmp(encoding.c_str(), "UTF-8") != 0 &&
        ::strcasecmp(encoding.c_str(), "UTF8") != 0)
        return false;
    while (p < end) {
        std::uint32_t c;
        const std::size_t n = utf8::Decode(p, end, c);
        if (n == 0 || !IsXmlChar(c)) return false;
        p += n;
    }
    return true;
}

// The value of a character reference "&#...;" at the start of text; false
// when it is none (the engine then keeps it as text). A value too large for
// any character is returned as 0x110000.
bool CharacterReference(std::string_view text, std::uint32_t &value, std::size_t &length) {
    if (!text.starts_with("&#")) return false;
    std::size_t i = 2;
    const bool hex = i < text.size() && text[i] == 'x';
    if (hex) ++i;
    const std::size_t digits = i;
    value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        std::uint32_t d;
        if (c >= '0' && c <= '9') d = static_cast<std::uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f') d = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F') d = static_cast<std::uint32_t>(c - 'A' + 10);
        else break;
        value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + d, 0x110000);
    }
    if (i == digits || i == text.size() || text[i] != ';') return false;
    length = i + 1;
    return true;
}

// A text or attribute value as the engine hands it over with its references
// undecoded, decoded the way the engine would: "&#N;", "&#xH;" and the five
// named references; any other "&" stays as it is. False when a reference
// names no character XML allows (the engine would store a NUL and cut the
// value there, or a control character).
bool DecodeReferences(std::string_view raw, std::string &out) {
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    out.clear();
    out.reserve(raw.size());
    while (!raw.empty()) {
        const std::size_t amp = raw.find('&');
        out.append(raw.substr(0, amp));
        if (amp == std::string_view::npos) break;
        raw.remove_prefix(amp);
        std::uint32_t value;
        std::size_t length = 1;
        if (CharacterReference(raw, value, length)) {
            if (!IsXmlChar(value)) return false;
            utf8::Append(out, value);
        } else {
            const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                            [&](const auto &n) { return raw.starts_with(n.first); });
            if (named != std::end(kNamed)) length = named->first.size();
            out += named != std::end(kNamed) ? named->second : '&';
        }
        raw.remove_prefix(length);
    }
    return true;
}

enum class Decoded { Done, Forbidden, OutOfMemory };

// Decodes the references of every text and attribute value of a document the
// engine parsed without decoding them; stops at the first value that names a
// character XML does not allow. Walks without recursion.
Decoded DecodeDocument(pugi::xml_document &document) {
    std::string decoded;
    const auto decode = [&](const char *raw, auto &&store) {
        if (!std::strchr(raw, '&')) return Decoded::Done;
        if (!DecodeReferences(raw, decoded)) return Decoded::Forbidden;
        return store(decoded.c_str()) ? Decoded::Done : Decoded::OutOfMemory;
    };
    pugi::xml_node node = document.first_child();
    while (node) {
        Decoded result = Decoded::Done;
        if (node.type() == pugi::node_pcdata)
            result = decode(node.value(), [&](const char *v) { return node.set_value(v); });
        for (pugi::xml_attribute a = node.first_attribute(); a && result == Decoded::Done; a = a.next_attribute())
            result = decode(a.value(), [&](const char *v) { return a.set_value(v); });
        if (result != Decoded::Done) return result;
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling()) node = node.parent();
        if (node) node = node.next_sibling();
    }
    return Decoded::Done;
}

// Reads a whole regular file of at most limit bytes from an open descriptor.
enum class ReadResult { Read, TooLarge, Failed };
ReadResult ReadBounded(int fd, qint64 limit, QByteArray &out) {
    out.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return ReadResult::Failed;
        }
        if (n == 0) return ReadResult::Read;
        if (out.size() + n > limit) return ReadResult::TooLarge;
        out.append(buffer, static_cast<qsizetype>(n));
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

// A text node of white space alone would not come back: the reader drops it
// (the XML reader's default text rule). While the engine writes, each such
// node has a comment holding kWhiteSpaceMark put before it; no document can
// hold that character (Load refuses it, PutText leaves it out), so it marks
// that node and nothing else in the output.
constexpr char kWhiteSpaceMark = '\x01';

bool IsWhiteSpaceOnly(const char *text) {
    if (!*text) return false;
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
    return true;
}

// The reference that writes a white-space character, or nullptr.
const char *WhiteSpaceReference(char c) {
    switch (c) {
    case ' ': return "&#32;";
    case '\t': return "&#9;";
    case '\n': return "&#10;";
    case '\r': return "&#13;";
    default: return nullptr;
    }
}

// The marks of one writing: put before every text node of white space alone
// and taken out again when the writing ends, whatever way it ends.
class WhiteSpaceMarks {
public:
    WhiteSpaceMarks() = default;
    ~WhiteSpaceMarks() {
        for (pugi::xml_node mark : m_marks) mark.parent().remove_child(mark);
    }
    WhiteSpaceMarks(const WhiteSpaceMarks &) = delete;
    WhiteSpaceMarks &operator=(const WhiteSpaceMarks &) = delete;

    // Walks the tree without recursion.
    void Put(pugi::xml_node document) {
        static constexpr char kMark[] = {kWhiteSpaceMark, '\0'};
        pugi::xml_node node = document.first_child();
        while (node) {
            if (node.type() == pugi::node_pcdata && IsWhiteSpaceOnly(node.value())) {
                pugi::xml_node mark = node.parent().insert_child_before(pugi::node_comment, node);
                if (!mark) throw CComError(E_OUTOFMEMORY);
                m_marks.push_back(mark);
                if (!mark.set_value(kMark)) throw CComError(E_OUTOFMEMORY);
            }
            if (node.first_child()) {
                node = node.first_child();
                continue;
            }
            while (node && !node.next_sibling()) node = node.parent();
            if (node) node = node.next_sibling();
        }
    }

private:
    std::vector<pugi::xml_node> m_marks;
};

// Collects the engine's output. A carriage return is written as "&#13;": a
// raw one would read back as a line feed (XML's line-end rule), and the
// engine writes it raw in character data (in attribute values it writes the
// reference itself, and TAB and LF too). Nowhere else can the output hold
// one: names cannot, and a CDATA section comes only from a loaded file,
// whose line ends the engine has already normalised. A white-space mark
// ("<!--" kWhiteSpaceMark "-->") is taken out, and the white space after it
// is written as references.
class ByteWriter : public pugi::xml_writer {
public:
    void write(const void *data, size_t size) override {
        std::string_view text(static_cast<const char *>(data), size);
        while (!text.empty()) {
            if (m_skip > 0) {
                const std::size_t n = std::min(m_skip, text.size());
                m_skip -= n;
                text.remove_prefix(n);
                continue;
            }
            if (m_referencing) {
                if (const char *reference = WhiteSpaceReference(text.front())) {
                    m_bytes.append(reference);
                    text.remove_prefix(1);
                    continue;
                }
                m_referencing = false;
            }
            static constexpr char kStops[] = {'\r', kWhiteSpaceMark};
            const std::size_t at = std::min(text.find_first_of(std::string_view(kStops, 2)), text.size());
            m_bytes.append(text.data(), static_cast<qsizetype>(at));
            text.remove_prefix(at);
            if (text.empty()) break;
            if (text.front() == '\r') {
                m_bytes.append("&#13;");
            } else {
                m_bytes.chop(4);  // "<!--", written already
                m_skip = 3;       // "-->", to come
                m_referencing = true;
            }
            text.remove_prefix(1);
        }
    }
    QByteArray m_bytes;

private:
    std::size_t m_skip = 0;
    bool m_referencing = false;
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
// A symbolic link stays a link: its target is replaced, in the target's
// folder. A link to nothing or to no regular file raises.
void ReplaceFileAtomically(const QString &path, const QByteArray &data) {
    if (path.isEmpty()) RaiseErrno(ENOENT);
    QByteArray target = FileNameBytes(path);
    struct stat link {};
    if (::lstat(target.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char *resolved = ::realpath(target.constData(), nullptr);
        if (!resolved) RaiseErrno(errno);
        target = QByteArray(resolved);
        std::free(resolved);
        struct stat info {};
        if (::stat(target.constData(), &info) != 0) RaiseErrno(errno);
        if (!S_ISREG(info.st_mode)) RaiseErrno(S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
    }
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
        if (BeforeRenameHook()) BeforeRenameHook()(FileNameText(temp));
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
        if (!m_node.attribute().set_value(XmlText(text).c_str())) throw CComError(E_OUTOFMEMORY);
        return;
    }
    pugi::xml_node node = m_node.node();
    if (node.type() != pugi::node_element) throw CComError(E_FAIL);
    while (node.first_child()) node.remove_child(node.first_child());
    const std::string kept = XmlText(text);
    if (!kept.empty() && !node.append_child(pugi::node_pcdata).set_value(kept.c_str()))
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
    m_doc.reset();
    const QByteArray name = FileNameBytes(path);
    struct stat link {};
    if (::lstat(name.constData(), &link) != 0)
        return errno == ENOENT || errno == ENOTDIR ? XmlLoadStatus::NotFound : XmlLoadStatus::Unreadable;
    // Only a regular file is opened (a link is followed to one): a FIFO or a
    // device could block the open or the read, or is no document at all. A
    // link whose target is missing counts as there but unreadable.
    struct stat info {};
    if (::stat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode)) return XmlLoadStatus::Unreadable;
    if (info.st_size > kMaxXmlFileBytes) return XmlLoadStatus::Unreadable;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return XmlLoadStatus::Unreadable;
    QByteArray bytes;
    ReadResult read = ReadResult::Failed;
    try {
        struct stat opened {};
        // The name may have been replaced between the look and the open.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) read = ReadBounded(fd, kMaxXmlFileBytes, bytes);
    } catch (const std::bad_alloc &) {
        read = ReadResult::Failed;
    }
    ::close(fd);
    if (read != ReadResult::Read) return XmlLoadStatus::Unreadable;
    if (!IsXmlCharsInUtf8(bytes)) return XmlLoadStatus::Malformed;

    // References stay undecoded in the tree, to be decoded and checked here:
    // the engine would turn "&#0;" into a NUL that cuts the value unseen.
    const pugi::xml_parse_result result = m_doc.load_buffer(bytes.constData(), static_cast<std::size_t>(bytes.size()),
                                                            pugi::parse_default & ~pugi::parse_escapes,
                                                            pugi::encoding_utf8);
    if (!result) {
        m_doc.reset();
        return result.status == pugi::status_out_of_memory ? XmlLoadStatus::Unreadable : XmlLoadStatus::Malformed;
    }
    if (NestingDepth(m_doc, kMaxXmlDepth) > kMaxXmlDepth) {
        m_doc.reset();
        return XmlLoadStatus::Malformed;
    }
    Decoded decoded = Decoded::OutOfMemory;
    try {
        decoded = DecodeDocument(m_doc);
    } catch (const std::bad_alloc &) {
    }
    if (decoded != Decoded::Done) {
        m_doc.reset();
        return decoded == Decoded::Forbidden ? XmlLoadStatus::Malformed : XmlLoadStatus::Unreadable;
    }
    return XmlLoadStatus::Loaded;
}

QByteArray XmlDocument::ToBytes() const {
    ByteWriter writer;
    // The marks change the tree only while it is written.
    WhiteSpaceMarks marks;
    marks.Put(m_doc);
    m_doc.save(writer, PUGIXML_TEXT(""), pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return writer.m_bytes;
}

void XmlDocument::Save(const QString &path) const {
    const QByteArray bytes = ToBytes();
    // References make the output larger than the values (up to five bytes
    // for one character): a file Load would not read is not written.
    if (bytes.size() > kMaxXmlFileBytes)
        throw CComError(HResultFromErrno(EFBIG),
                        QStringLiteral("%1: it would take %2 bytes, more than the %3 that can be read back; "
                                       "the file is kept as it was")
                            .arg(SystemErrorText(HResultFromErrno(EFBIG)))
                            .arg(bytes.size())
                            .arg(kMaxXmlFileBytes));
    ReplaceFileAtomically(path, bytes);
}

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
