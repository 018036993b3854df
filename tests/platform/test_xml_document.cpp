/*
 * Tests XmlDocument and its nodes. It covers building a tree and saving it as raw UTF-8 with no
 * XML declaration, the escaping of text and white space, reading and replacing text, moving nodes,
 * name checks, and selection with bound variables. It also covers loading with a status for each
 * kind of failure, and saving through a temporary file that keeps the file mode. Failures arrive
 * as CComError exceptions carrying an HRESULT; ErrorOf turns these into values so cases can
 * compare codes. The fixture gives each test a fresh temporary folder and one document, loaded
 * through a real file.
 */
#include "XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

// gtest prints QString and QByteArray values in failure messages through these, as quoted text.
void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
void PrintTo(const QByteArray &bytes, std::ostream *os) { *os << '"' << bytes.toStdString() << '"'; }

namespace {

// Returns the HRESULT of a CComError the call throws, or S_OK when it throws none; any other
// exception passes through to the test.
HRESULT ErrorOf(const std::function<void()> &call) {
    try {
        call();
    } catch (const CComError &e) {
        return e.Error();
    }
    return S_OK;
}

class Xml : public ::testing::Test {
protected:
    // A document loaded from text through a file, as the program does.
    void LoadText(const QByteArray &text) {
        QFile file(m_dir.filePath(u"in.xml"_qs));
        // An ASSERT in a void helper only returns from the helper, so the calling test records the
        // failure but carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        ASSERT_EQ(m_doc.Load(file.fileName()), XmlLoadStatus::Loaded);
    }
    QByteArray ReadFile(const QString &name) const {
        QFile file(m_dir.filePath(name));
        // A file that cannot be opened yields "<missing>", which no expected content equals, so
        // the comparison fails with a readable value.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir m_dir;
    XmlDocument m_doc;
};

TEST_F(Xml, BuildsAndSavesRawUtf8WithoutDeclaration) {
    XmlNode root = m_doc.Root().AppendChild(m_doc.CreateElement(u"Root"_qs));
    XmlNode child = root.AppendChild(m_doc.CreateElement(u"City"_qs));
    child.PutText(u"K\u00f6ln & <Bonn>"_qs);
    root.AppendChild(m_doc.CreateElement(u"Empty"_qs));
    XmlNode attribute = m_doc.CreateAttribute(u"ID"_qs);
    attribute.PutText(u"a\"b"_qs);
    root.GetAttributes().SetNamedItem(attribute);
    m_doc.Save(m_dir.filePath(u"out.xml"_qs));
    // The ö appears as its UTF-8 bytes C3 B6, and &, < and > appear as references. The attribute's
    // quote becomes &quot;, the childless Empty is written self-closing, and nothing precedes the
    // root.
    EXPECT_EQ(ReadFile(u"out.xml"_qs),
              "<Root ID=\"a&quot;b\"><City>K\xc3\xb6ln &amp; &lt;Bonn&gt;</City><Empty/></Root>");
    // The element appended under Root() is the document's first child, so Root() is the node above
    // the root element.
    EXPECT_EQ(m_doc.FirstChild(), root);
}

// A text of white space alone is written with every character as a
// reference (the reader would drop it raw); white space beside other text is
// written raw, a carriage return always as a reference. Writing leaves the
// tree as it was.
TEST_F(Xml, WhiteSpaceAloneIsWrittenAsReferences) {
    XmlNode root = m_doc.Root().AppendChild(m_doc.CreateElement(u"R"_qs));
    const QString texts[] = {u" \t\n\r"_qs, u" x\t\r\n"_qs, u"\n"_qs, QString()};
    for (const QString &text : texts) root.AppendChild(m_doc.CreateElement(u"v"_qs)).PutText(text);
    // Example: " x\t\r\n" has other text, so the space, tab and line feed stay raw, while the
    // carriage return still becomes &#13;.
    const QByteArray expected = "<R><v>&#32;&#9;&#10;&#13;</v><v> x\t&#13;\n</v><v>&#10;</v><v/></R>";
    EXPECT_EQ(m_doc.ToBytes(), expected);
    // A second write gives the same bytes, showing the first changed nothing.
    EXPECT_EQ(m_doc.ToBytes(), expected);
    const XmlNodeList values = root.SelectNodes(u"v"_qs);
    ASSERT_EQ(values.Length(), 4);
    for (int i = 0; i < values.Length(); ++i) {
        EXPECT_EQ(values.Item(i).GetText(), texts[i]);
        // An empty text leaves the element with no child node; any other text leaves exactly one.
        EXPECT_EQ(values.Item(i).SelectNodes(u"node()"_qs).Length(), texts[i].isEmpty() ? 0 : 1);
    }
}

TEST_F(Xml, TextIsAllDescendantTextAndPutTextReplacesTheContent) {
    LoadText("<R><A>one<B>two<C>three</C></B><![CDATA[<four>]]><!--no--></A></R>");
    XmlNode a = m_doc.FirstChild().SelectSingleNode(u"A"_qs);
    // GetText joins every descendant text and the CDATA section in document order and skips the
    // comment.
    EXPECT_EQ(a.GetText(), u"onetwothree<four>"_qs);
    // PutText replaces all children, so B, the CDATA section and the comment are gone.
    a.PutText(u"only"_qs);
    EXPECT_EQ(m_doc.ToBytes(), "<R><A>only</A></R>");
    a.PutText(QString());
    EXPECT_EQ(m_doc.ToBytes(), "<R><A/></R>");
}

TEST_F(Xml, AppendMovesNodesAndKeepsOneRoot) {
    LoadText("<R><A><X/></A><B/></R>");
    XmlNode root = m_doc.FirstChild();
    XmlNode x = root.SelectSingleNode(u"A/X"_qs);
    // Appending a node that is already in the tree moves it: A is then written empty.
    root.SelectSingleNode(u"B"_qs).AppendChild(x);
    EXPECT_EQ(m_doc.ToBytes(), "<R><A/><B><X/></B></R>");
    // The document node holds a single element, so a second root is refused with E_FAIL. Appending
    // R under X, its own descendant, gives E_INVALIDARG.
    EXPECT_EQ(ErrorOf([&] { m_doc.Root().AppendChild(m_doc.CreateElement(u"Second"_qs)); }), E_FAIL);
    EXPECT_EQ(ErrorOf([&] { x.AppendChild(root); }), E_INVALIDARG);  // into its own descendant
}

TEST_F(Xml, CreateRefusesWhatIsNoName) {
    // Names that are empty, hold a space, begin with a digit, or hold <, / or a quote are refused.
    // Non-ASCII letters, and _ . - after the first character, are accepted.
    for (const QString &name : {QString(), u"a b"_qs, u"1st"_qs, u"x<y"_qs, u"a/b"_qs, u"a'b"_qs})
        EXPECT_EQ(ErrorOf([&] { m_doc.CreateElement(name); }), E_INVALIDARG) << name.toStdString();
    EXPECT_EQ(ErrorOf([&] { m_doc.CreateAttribute(u"x y"_qs); }), E_INVALIDARG);
    EXPECT_EQ(ErrorOf([&] { m_doc.CreateElement(u"Stra\u00dfe_1.x-y"_qs); }), S_OK);
}

// A bound value is compared literally, whatever quotes it holds.
TEST_F(Xml, VariablesAreComparedLiterally) {
    LoadText("<R><T><id>O'Brien</id></T><T><id>say \"hi\"</id></T><T><id>both ' and \"</id></T></R>");
    const XmlNode root = m_doc.FirstChild();
    for (const QString &id : {u"O'Brien"_qs, u"say \"hi\""_qs, u"both ' and \""_qs}) {
        const XmlNode found = root.SelectSingleNode(u"//R/T[id=$id]"_qs, {{u"id"_qs, id}});
        ASSERT_FALSE(found.IsNull()) << id.toStdString();
        EXPECT_EQ(found.SelectSingleNode(u"id"_qs).GetText(), id);
    }
    // The text x' or '1'='1 is only a value bound to $id; no id equals it, so nothing is found.
    EXPECT_TRUE(root.SelectSingleNode(u"//R/T[id=$id]"_qs, {{u"id"_qs, u"x' or '1'='1"_qs}}).IsNull());
}

TEST_F(Xml, SelectionsInDocumentOrderAndRejectedPatterns) {
    LoadText("<R><T n=\"1\"/><U><T n=\"2\"/></U><T n=\"3\"/></R>");
    // //T returns the T nested in U between the other two, so n reads 1, 2, 3 in document order.
    const XmlNodeList all = m_doc.FirstChild().SelectNodes(u"//T"_qs);
    ASSERT_EQ(all.Length(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(all.Item(i).GetAttributes().GetNamedItem(u"n"_qs).GetText(), QString::number(i + 1));
    // An index past either end gives a null node rather than an exception.
    EXPECT_TRUE(all.Item(3).IsNull());
    EXPECT_TRUE(all.Item(-1).IsNull());
    EXPECT_EQ(m_doc.FirstChild().SelectNodes(u"nothing"_qs).Length(), 0);
    // Each of these raises E_FAIL: an unclosed predicate, a bare //, an undeclared variable, and
    // an expression that yields no nodes.
    for (const QString &bad : {u"T["_qs, u"//"_qs, u"T[id=$undeclared]"_qs, u"count(T)"_qs})
        EXPECT_EQ(ErrorOf([&] { m_doc.FirstChild().SelectNodes(bad); }), E_FAIL) << bad.toStdString();
    // Selecting from a null node, or asking an attribute for attributes, raises E_POINTER.
    EXPECT_EQ(ErrorOf([&] { XmlNode().SelectSingleNode(u"T"_qs); }), E_POINTER);
    EXPECT_EQ(ErrorOf([&] { all.Item(0).GetAttributes().GetNamedItem(u"n"_qs).GetAttributes(); }), E_POINTER);
}

TEST_F(Xml, LoadTellsWhyAndLeavesNothingOnFailure) {
    // A document is loaded first, so each failing case shows that Load clears what was there.
    LoadText("<R><A/></R>");
    const std::pair<QByteArray, XmlLoadStatus> cases[] = {
        {"<R><A></R>", XmlLoadStatus::Malformed},
        {"", XmlLoadStatus::Malformed},
        {"just text", XmlLoadStatus::Malformed},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R/>\n", XmlLoadStatus::Loaded},
    };
    for (const auto &[text, status] : cases) {
        QFile file(m_dir.filePath(u"case.xml"_qs));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        EXPECT_EQ(m_doc.Load(file.fileName()), status) << text.constData();
        if (status != XmlLoadStatus::Loaded) {
            EXPECT_TRUE(m_doc.FirstChild().IsNull());
        }
    }
    EXPECT_EQ(m_doc.Load(m_dir.filePath(u"absent.xml"_qs)), XmlLoadStatus::NotFound);
    // A folder exists but cannot be read as a file, so it gives Unreadable rather than NotFound.
    EXPECT_EQ(m_doc.Load(m_dir.path()), XmlLoadStatus::Unreadable);  // a folder
    EXPECT_TRUE(m_doc.FirstChild().IsNull());
}

TEST_F(Xml, SaveReplacesAtomicallyAndKeepsTheFileMode) {
    const QString path = m_dir.filePath(u"out.xml"_qs);
    LoadText("<R/>");
    m_doc.Save(path);
    // The mode is set after the first save, so the second save must carry 0640 over to the file
    // that replaces it.
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0640), 0);
    LoadText("<R><New/></R>");
    QByteArray seenBeforeRename;
    // The hook runs between writing the temporary file and renaming it over the target. It checks
    // that the temporary sits in the target's folder and that the target still holds the old
    // content.
    const auto previous = XmlDocument::SetBeforeRenameHook([&](const QString &temp) {
        EXPECT_EQ(QFileInfo(temp).absolutePath(), m_dir.path());  // beside the file
        QFile old(path);
        old.open(QIODevice::ReadOnly);
        seenBeforeRename = old.readAll();
    });
    m_doc.Save(path);
    // The previous hook is put back so later saves run without this one.
    XmlDocument::SetBeforeRenameHook(previous);
    EXPECT_EQ(seenBeforeRename, "<R/>");
    EXPECT_EQ(ReadFile(u"out.xml"_qs), "<R><New/></R>");
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(Xml, FailedSaveRaisesTheSystemErrorAndLeavesNoTemporary) {
    LoadText("<R/>");
    try {
        // The folder does not exist, so the save fails with ENOENT as an HRESULT and strerror's
        // text as the message.
        m_doc.Save(m_dir.filePath(u"no/such/folder.xml"_qs));
        FAIL() << "no exception";
    } catch (const CComError &e) {
        EXPECT_EQ(e.Error(), HResultFromErrno(ENOENT));
        EXPECT_EQ(e.ErrorMessage(), QString::fromLocal8Bit(std::strerror(ENOENT)));
    }
    EXPECT_EQ(ErrorOf([&] { m_doc.Save(QString()); }), HResultFromErrno(ENOENT));
    // Only in.xml from LoadText remains: neither failed save leaves a temporary file, hidden ones
    // included.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"in.xml"_qs});
}

// Fixed HRESULTs map to fixed texts, and errno-based ones to strerror's text in the local
// encoding. COleException gives the same text as CComError.
TEST(ComError, SystemTexts) {
    EXPECT_EQ(CComError(E_POINTER).ErrorMessage(), u"Invalid pointer"_qs);
    EXPECT_EQ(CComError(E_INVALIDARG).ErrorMessage(), u"The parameter is incorrect"_qs);
    EXPECT_EQ(CComError(E_FAIL).ErrorMessage(), u"Unspecified error"_qs);
    EXPECT_EQ(CComError(HResultFromErrno(EACCES)).ErrorMessage(), QString::fromLocal8Bit(std::strerror(EACCES)));
    EXPECT_EQ(COleException(E_INVALIDARG).GetErrorMessage(), u"The parameter is incorrect"_qs);
}

}  // namespace
