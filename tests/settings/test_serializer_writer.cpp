/*
 * Drives CXMLSerializer in write mode and compares the saved file with exact XML strings. Each
 * Writer test gets a fresh temporary folder and a MessageBoxRecorder that collects the
 * serializer's boxes. WriteAndClose runs the writes, then lets the destructor save once more
 * before reading the file. Tests that swap the document factory or the before-rename hook restore
 * the previous one themselves.
 */
#include "test_serializer_support.h"

namespace {

const QString kRoot = QStringLiteral("Root");

class Writer : public ::testing::Test {
protected:
    // Bytes of the file after a write-mode serializer did its work and ended.
    QString WriteAndClose(const std::function<void(CXMLSerializer &)> &work) {
        {
            // The inner scope ends the serializer, so the destructor's save is already in the file
            // when it is read.
            CXMLSerializer serializer(m_folder.Path(), kRoot, false);
            work(serializer);
        }
        return QString::fromUtf8(TempFolder::Read(m_folder.Path()));
    }
    TempFolder m_folder;
    MessageBoxRecorder m_boxes;
};

// A non-empty GetID becomes the ID attribute, and an empty one leaves no attribute. Both elements
// sit directly under the root in call order.
TEST_F(Writer, IdBecomesTheOnlyAttributeWhenNotEmpty) {
    FakeObject withId(QStringLiteral("Thing"), QStringLiteral("t-1"));
    withId.Text(QStringLiteral("Name"), QStringLiteral("a"));
    FakeObject withoutId;
    withoutId.Text(QStringLiteral("Name"), QStringLiteral("b"));
    const QString file = WriteAndClose([&](CXMLSerializer &s) {
        EXPECT_TRUE(s.Write(&withId));
        EXPECT_TRUE(s.Write(&withoutId));
    });
    EXPECT_EQ(file, "<Root><Thing ID=\"t-1\"><Name>a</Name></Thing><Thing><Name>b</Name></Thing></Root>");
    EXPECT_TRUE(m_boxes.m_texts.isEmpty());
}

TEST_F(Writer, NullObjectIsNotWrittenAndNotSaved) {
    CXMLSerializer serializer(m_folder.Path(), kRoot, false);
    // Null gives false. The file check runs while the serializer is still alive, before the
    // destructor's save.
    EXPECT_FALSE(serializer.Write(nullptr));
    EXPECT_FALSE(QFile::exists(m_folder.Path()));  // Write itself saved nothing
}

// WriteAll of an empty list succeeds and writes nothing, but the destructor still saves the bare
// root.
TEST_F(Writer, DestructorSavesTheRootAlone) {
    const QString file = WriteAndClose([](CXMLSerializer &s) {
        CPtrList none;
        EXPECT_TRUE(s.WriteAll(none));
    });
    EXPECT_EQ(file, "<Root/>");
}

// WriteAll stops at the first null and returns false, so A is written and C never is.
TEST_F(Writer, WriteAllStopsAtANullEntry) {
    FakeObject first(QStringLiteral("A")), third(QStringLiteral("C"));
    first.Text(QStringLiteral("x"), QStringLiteral("1"));
    third.Text(QStringLiteral("x"), QStringLiteral("3"));
    const QString file = WriteAndClose([&](CXMLSerializer &s) {
        CPtrList list{&first, nullptr, &third};
        EXPECT_FALSE(s.WriteAll(list));
    });
    EXPECT_EQ(file, "<Root><A><x>1</x></A></Root>");
}

// A text list gets a Pluralize container (Alias to Aliases, Empty to Emptyies) even when it is
// empty. A nested object is named by its type Inner, not by Child. Kind 7 adds nothing, an empty
// text gives <Blank/>, and a name refused by GetProperty is skipped.
TEST_F(Writer, EveryKindOfProperty) {
    FakeObject inner(QStringLiteral("Inner"));
    inner.Text(QStringLiteral("v"), QStringLiteral("i"));
    FakeObject item1(QStringLiteral("Entry")), item2(QStringLiteral("Entry"));
    item1.Text(QStringLiteral("v"), QStringLiteral("1"));
    item2.Text(QStringLiteral("v"), QStringLiteral("2"));

    FakeObject outer(QStringLiteral("Outer"));
    outer.Text(QStringLiteral("Name"), QStringLiteral("n"));
    outer.Add({.name = QStringLiteral("Alias"), .kind = PROP_TEXT_LIST, .texts = {QStringLiteral("a"), QStringLiteral("b")}});
    outer.Add({.name = QStringLiteral("Empty"), .kind = PROP_TEXT_LIST});
    outer.Add({.name = QStringLiteral("Child"), .kind = PROP_OBJECT, .object = &inner});
    outer.Add({.name = QStringLiteral("Entry"), .kind = PROP_OBJECT_LIST, .objects = {&item1, &item2}});
    outer.Add({.name = QStringLiteral("Odd"), .kind = 7});
    outer.Text(QStringLiteral("Blank"), QString());
    outer.m_rejected = {QStringLiteral("NotMine")};

    const QString file = WriteAndClose([&](CXMLSerializer &s) { EXPECT_TRUE(s.Write(&outer)); });
    EXPECT_EQ(file,
              "<Root><Outer><Name>n</Name>"
              "<Aliases><Alias>a</Alias><Alias>b</Alias></Aliases>"
              "<Emptyies/>"
              "<Inner><v>i</v></Inner>"
              "<Entryies><Entry><v>1</v></Entry><Entry><v>2</v></Entry></Entryies>"
              "<Blank/></Outer></Root>");
}

// Accepted properties of kind none or unknown add no child, yet the object's element is still
// made.
TEST_F(Writer, UnknownKindStillMakesTheElement) {
    FakeObject odd(QStringLiteral("Odd"));
    odd.Add({.name = QStringLiteral("p"), .kind = PROP_NONE});
    odd.Add({.name = QStringLiteral("q"), .kind = -3});
    EXPECT_EQ(WriteAndClose([&](CXMLSerializer &s) { s.Write(&odd); }), "<Root><Odd/></Root>");
}

// With every name refused, a plain object leaves nothing. An item with no properties still leaves
// its container, type plus s, but nothing inside it.
TEST_F(Writer, ObjectWithoutAcceptedPropertiesLeavesNoElement) {
    FakeObject none(QStringLiteral("Plain"));
    none.m_rejected = {QStringLiteral("a"), QStringLiteral("b")};
    FakeObject item(QStringLiteral("Address"), QStringLiteral("x"), true);
    EXPECT_EQ(WriteAndClose([&](CXMLSerializer &s) { s.Write(&none); }), "<Root/>");
    EXPECT_EQ(WriteAndClose([&](CXMLSerializer &s) { s.Write(&item); }), "<Root><Addresss/></Root>");
}

// The second item reuses the first one's container. Its name is the type plus a plain s, not the
// Pluralize rule.
TEST_F(Writer, CollectionItemsShareOneContainerNamedWithAPlainS) {
    FakeObject home(QStringLiteral("Address"), QString(), true), work(QStringLiteral("Address"), QString(), true);
    home.Text(QStringLiteral("Street"), QStringLiteral("Elm"));
    work.Text(QStringLiteral("Street"), QStringLiteral("Oak"));
    EXPECT_EQ(WriteAndClose([&](CXMLSerializer &s) {
                  s.Write(&home);
                  s.Write(&work);
              }),
              "<Root><Addresss><Address><Street>Elm</Street></Address>"
              "<Address><Street>Oak</Street></Address></Addresss></Root>");
}

// The hook reads the temporary file before its rename, so each entry is one save. Writing Inner
// saves before Late exists, the outer Write saves again, and the destructor saves a third time.
TEST_F(Writer, EveryWriteObjectSavesTheWholeDocument) {
    FakeObject inner(QStringLiteral("Inner"));
    inner.Text(QStringLiteral("v"), QStringLiteral("i"));
    FakeObject outer(QStringLiteral("Outer"));
    outer.Add({.name = QStringLiteral("Child"), .kind = PROP_OBJECT, .object = &inner});
    outer.Text(QStringLiteral("Late"), QStringLiteral("l"));
    QStringList saved;  // what the file held at each save
    const auto previous = XmlDocument::SetBeforeRenameHook(
        [&](const QString &temp) { saved.append(QString::fromUtf8(TempFolder::Read(temp))); });
    WriteAndClose([&](CXMLSerializer &s) { s.Write(&outer); });
    // This is restored before the ASSERT, which returns early on failure.
    XmlDocument::SetBeforeRenameHook(previous);
    ASSERT_EQ(saved.size(), 3);  // the nested object, the outer one, the destructor
    EXPECT_EQ(saved[0], u"<Root><Outer><Inner><v>i</v></Inner></Outer></Root>"_qs);
    EXPECT_EQ(saved[1], u"<Root><Outer><Inner><v>i</v></Inner><Late>l</Late></Outer></Root>"_qs);
    EXPECT_EQ(saved[2], saved[1]);
}

// Without an id property, the same object gives two equal elements. With one, the second Write
// lands in the first element: v becomes 2, but the text list adds a second Tags container.
TEST_F(Writer, SameObjectTwiceGivesTwoElementsUnlessItsIdPropertyFindsIt) {
    FakeObject anonymous(QStringLiteral("Thing"), QStringLiteral("k"));
    anonymous.Text(QStringLiteral("v"), QStringLiteral("1"));
    EXPECT_EQ(WriteAndClose([&](CXMLSerializer &s) {
                  s.Write(&anonymous);
                  s.Write(&anonymous);
              }),
              "<Root><Thing ID=\"k\"><v>1</v></Thing><Thing ID=\"k\"><v>1</v></Thing></Root>");

    FakeObject known(QStringLiteral("Thing"), QStringLiteral("k"));
    known.Text(QStringLiteral("id"), QStringLiteral("k")).Text(QStringLiteral("v"), QStringLiteral("1"));
    known.Add({.name = QStringLiteral("Tag"), .kind = PROP_TEXT_LIST, .texts = {QStringLiteral("t")}});
    EXPECT_EQ(WriteAndClose([&](CXMLSerializer &s) {
                  s.Write(&known);
                  // m_props[1] is v, because id was added first.
                  known.m_props[1].text = QStringLiteral("2");
                  s.Write(&known);
              }),
              "<Root><Thing ID=\"k\"><id>k</id><v>2</v><Tags><Tag>t</Tag></Tags><Tags><Tag>t</Tag></Tags></Thing></Root>");
}

// The ID is compared as a literal: an apostrophe in it neither breaks the
// pattern nor lets the ID rewrite it.
TEST_F(Writer, IdWithApostropheIsComparedLiterally) {
    auto makeKnown = [](const QString &id) {
        auto *object = new FakeObject(QStringLiteral("Thing"), id);
        object->Text(QStringLiteral("id"), id).Text(QStringLiteral("v"), QStringLiteral("x"));
        return std::unique_ptr<FakeObject>(object);
    };
    const auto quoted = makeKnown(QStringLiteral("O'Brien"));
    const auto sneaky = makeKnown(QStringLiteral("nobody' or 'a'='a"));
    const QString file = WriteAndClose([&](CXMLSerializer &s) {
        s.Write(quoted.get());
        s.Write(quoted.get());   // found again through its apostrophe
        s.Write(sneaky.get());   // must not match O'Brien's element
    });
    // There is one O'Brien element, so the repeated write matched it. The second ID got its own
    // element, so it matched nothing.
    EXPECT_EQ(file,
              "<Root><Thing ID=\"O'Brien\"><id>O'Brien</id><v>x</v></Thing>"
              "<Thing ID=\"nobody' or 'a'='a\"><id>nobody' or 'a'='a</id><v>x</v></Thing></Root>");
}

// In text, <, & and > are escaped and both quotes stay as they are. In the ID attribute, <, & and
// the double quote are escaped but > is not.
TEST_F(Writer, MarkupCharactersAreEscaped) {
    FakeObject object(QStringLiteral("Thing"), QStringLiteral("<&\">"));
    object.Text(QStringLiteral("v"), QStringLiteral("a<b & c > d ' \" ]]>"));
    EXPECT_EQ(WriteAndClose([&](CXMLSerializer &s) { s.Write(&object); }),
              "<Root><Thing ID=\"&lt;&amp;&quot;>\"><v>a&lt;b &amp; c &gt; d ' \" ]]&gt;</v></Thing></Root>");
}

// Pluralize goes by the last letter in any case. A y or Y keeps the y and adds ies (KEY to
// KEYies), an s or S adds es, and anything else adds s.
TEST(Pluralize, ContainerNames) {
    const std::pair<const char *, const char *> cases[] = {
        {"City", "Cityies"}, {"SETTINGS", "SETTINGSes"}, {"Address", "Addresses"}, {"Item", "Items"},
        {"Alias", "Aliases"}, {"KEY", "KEYies"}, {"y", "yies"}, {"x", "xs"},
    };
    for (const auto &[name, plural] : cases)
        EXPECT_EQ(CXMLSerializer::Pluralize(QString::fromLatin1(name)), QString::fromLatin1(plural)) << name;
}

// An empty name throws COleException with E_INVALIDARG, and FAIL runs only if Pluralize returns.
TEST(Pluralize, EmptyNameRaisesInvalidArgument) {
    try {
        CXMLSerializer::Pluralize(QString());
        FAIL() << "no exception";
    } catch (const COleException &e) {
        EXPECT_EQ(e.m_sc, E_INVALIDARG);
        EXPECT_EQ(e.GetErrorMessage(), u"The parameter is incorrect"_qs);
    }
}

// The nameless list makes Pluralize throw out of Write. Thing and its v, already built, stay in
// the document and are saved by the destructor.
TEST_F(Writer, ListPropertyWithEmptyNameRaisesAndKeepsWhatWasBuilt) {
    FakeObject object(QStringLiteral("Thing"));
    object.Text(QStringLiteral("v"), QStringLiteral("1"));
    object.Add({.name = QString(), .kind = PROP_TEXT_LIST});
    const QString file = WriteAndClose([&](CXMLSerializer &s) { EXPECT_THROW(s.Write(&object), COleException); });
    EXPECT_EQ(file, "<Root><Thing><v>1</v></Thing></Root>");
}

// A reported count of 2 against one listed name makes Write throw.
TEST_F(Writer, CountBeyondTheListedNamesRaises) {
    FakeObject object(QStringLiteral("Thing"));
    object.Text(QStringLiteral("v"), QStringLiteral("1"));
    object.m_countOverride = 2;
    CXMLSerializer serializer(m_folder.Path(), kRoot, false);
    EXPECT_THROW(serializer.Write(&object), CInvalidArgException);
}

TEST_F(Writer, MissingDocumentShowsOneBoxAndWriteRaisesInvalidPointer) {
    // A factory that returns no document makes the constructor show the box. Write then throws
    // E_POINTER, Write(nullptr) just returns false, and no file appears.
    const auto previous = SetXmlDocumentFactory([] { return std::unique_ptr<XmlDocument>(); });
    FakeObject object(QStringLiteral("Thing"));
    object.Text(QStringLiteral("v"), QStringLiteral("1"));
    {
        CXMLSerializer serializer(m_folder.Path(), kRoot, false);
        try {
            serializer.Write(&object);
            ADD_FAILURE() << "no exception";
        } catch (const CComError &e) {
            EXPECT_EQ(e.Error(), E_POINTER);
            EXPECT_EQ(e.ErrorMessage(), u"Invalid pointer"_qs);
        }
        EXPECT_FALSE(serializer.Write(nullptr));
    }  // the destructor neither raises nor saves
    SetXmlDocumentFactory(previous);
    EXPECT_EQ(m_boxes.m_texts, QStringList{u"Error in infering global settings"_qs});
    EXPECT_FALSE(QFile::exists(m_folder.Path()));
}

// The engine refuses a root name containing spaces, and the constructor shows the same box.
TEST_F(Writer, RootNameTheEngineRefusesShowsTheBox) {
    {
        CXMLSerializer serializer(m_folder.Path(), QStringLiteral("not a name"), false);
    }
    EXPECT_EQ(m_boxes.m_texts, QStringList{u"Error in infering global settings"_qs});
}

// SetAttribute returns false for a null node or an invalid name. A second value for ID replaces
// the first.
TEST_F(Writer, SetAttributeFailsQuietly) {
    CXMLSerializer serializer(m_folder.Path(), kRoot, false);
    const XmlNode root = serializer.Document()->FirstChild();
    EXPECT_FALSE(serializer.SetAttribute(XmlNode(), QStringLiteral("ID"), QStringLiteral("x")));
    EXPECT_FALSE(serializer.SetAttribute(root, QStringLiteral("bad name"), QStringLiteral("x")));
    EXPECT_TRUE(serializer.SetAttribute(root, QStringLiteral("ID"), QStringLiteral("x")));
    EXPECT_TRUE(serializer.SetAttribute(root, QStringLiteral("ID"), QStringLiteral("y")));  // replaces
    EXPECT_EQ(serializer.Document()->ToBytes(), "<Root ID=\"y\"/>");
    EXPECT_FALSE(serializer.WriteTextProperty(XmlNode(), CPropertyValue(QStringLiteral("a"), QStringLiteral("b")), false));
}

// An empty path makes the save inside Write throw. The destructor at test end must not throw, so
// it skips that save.
TEST_F(Writer, SaveToAnEmptyPathRaisesButTheDestructorSkipsIt) {
    FakeObject object(QStringLiteral("Thing"));
    object.Text(QStringLiteral("v"), QStringLiteral("1"));
    CXMLSerializer serializer(QString(), kRoot, false);
    EXPECT_THROW(serializer.Write(&object), CComError);
}

}  // namespace
