/*
 * Drives CXMLSerializer in read mode against small XML files in a temporary folder and checks what
 * it hands to FakeObject instances made by FakeFactory: how many objects Read returns, which
 * property calls each object received, and how many objects the factory made and destroyed. Read
 * first asks the factory for a sample object to learn its type name and properties, then makes one
 * object per matching element and appends it to the caller's list. The Reader fixture owns that
 * list and, on teardown, deletes it and checks that the live FakeObject count is back where it
 * started. Later tests cover GetAttribute, LoadStatus and a read-mode serializer leaving its file
 * untouched.
 */
#include "test_serializer_support.h"

namespace {

// Every serializer here is given this root name; a document with another root reads as holding
// nothing.
const QString kRoot = QStringLiteral("Root");

// A Thing with a text property City and a text list Alias; the factory's
// objects start with City "unset" so a missing element shows.
FakeObject *MakeThing() {
    auto *thing = new FakeObject(QStringLiteral("Thing"));
    thing->Text(QStringLiteral("City"), QStringLiteral("unset"));
    return thing;
}

// Shares one temporary folder, one recorder of message boxes and one output list among the steps
// of a test.
class Reader : public ::testing::Test {
protected:
    void SetUp() override { m_aliveBefore = FakeObject::s_alive; }
    // Deleting the list first matters: an object neither appended nor returned to its factory, or
    // one destroyed twice, shows up here as a changed live count.
    void TearDown() override {
        qDeleteAll(m_list);
        m_list.clear();
        EXPECT_EQ(FakeObject::s_alive, m_aliveBefore) << "objects leaked or destroyed twice";
    }

    // Overwrites the folder's file, then reads it through a read-mode serializer (third argument
    // true) that lives only for this call; objects go to the end of m_list.
    std::int32_t ReadFrom(const QByteArray &content, IObjectFactory *factory) {
        TempFolder::Write(m_folder.Path(), content);
        CXMLSerializer serializer(m_folder.Path(), kRoot, true);
        return serializer.Read(factory, &m_list);
    }
    // The cast holds only because every factory in these tests makes FakeObject instances.
    FakeObject *At(int i) const { return static_cast<FakeObject *>(m_list.at(i)); }

    TempFolder m_folder;
    MessageBoxRecorder m_boxes;
    CPtrList m_list;
    int m_aliveBefore = 0;
};

TEST_F(Reader, NoFactoryOrNoSampleGivesMinusOne) {
    // Only its type name is used, to give the list one entry that Read must leave in place.
    FakeObject kept;
    m_list.append(new FakeObject(kept.m_type));
    EXPECT_EQ(ReadFrom("<Root><Thing/></Root>", nullptr), -1);
    FakeFactory barren(MakeThing);
    // With m_failAfter at 0 the factory cannot make even the sample, so Read gives -1 and the list
    // keeps its single entry.
    barren.m_failAfter = 0;
    EXPECT_EQ(ReadFrom("<Root><Thing/></Root>", &barren), -1);
    EXPECT_EQ(m_list.size(), 1);
}

TEST_F(Reader, TypeWithoutPropertiesReadsNothing) {
    // Gives a sample with no properties, so there is nothing to look up: 0 objects, and the sample
    // goes back to the factory.
    FakeFactory factory([] { return new FakeObject(QStringLiteral("Thing")); });
    EXPECT_EQ(ReadFrom("<Root><Thing><City>x</City></Thing></Root>", &factory), 0);
    EXPECT_TRUE(m_list.isEmpty());
    EXPECT_EQ(factory.m_created, factory.m_destroyed);
}

TEST_F(Reader, DocumentsThatHoldNoMatchGiveZero) {
    const char *const documents[] = {
        "",                                        // empty file
        "<Root><Thing><City>x</City>",             // malformed
        "<Other><Thing><City>x</City></Thing></Other>",  // another root name
        "<Root><Things><Thing/></Things></Root>",  // a container, but Thing is no item
    };
    // A fresh factory per document keeps the created and destroyed counts tied to that document.
    for (const char *document : documents) {
        FakeFactory factory(MakeThing);
        EXPECT_EQ(ReadFrom(document, &factory), 0) << document;
        EXPECT_EQ(factory.m_created, factory.m_destroyed) << document;
    }
    FakeFactory factory(MakeThing);
    // A file name never written, so the serializer opens a path that does not exist.
    CXMLSerializer missing(m_folder.Path(QStringLiteral("absent.xml")), kRoot, true);
    EXPECT_EQ(missing.Read(&factory, &m_list), 0);
    EXPECT_TRUE(m_list.isEmpty());
    EXPECT_TRUE(m_boxes.m_texts.isEmpty());  // a missing or bad file is no error
}

TEST_F(Reader, TwoElementsAreAppendedInDocumentOrderBehindWhatIsListed) {
    m_list.append(new FakeObject(QStringLiteral("Earlier")));
    FakeFactory factory(MakeThing);
    EXPECT_EQ(ReadFrom("<Root><Thing ID=\"b\"><City>first</City></Thing>"
                       "<Thing><Other>o</Other></Thing><Ignored><City>no</City></Ignored></Root>",
                       &factory),
              2);
    ASSERT_EQ(m_list.size(), 3);
    EXPECT_EQ(At(0)->m_type, u"Earlier"_qs);
    ASSERT_EQ(At(1)->CallsFor(u"City"_qs).size(), 1);
    EXPECT_EQ(At(1)->CallsFor(u"City"_qs)[0].text, u"first"_qs);
    EXPECT_EQ(At(1)->m_id, QString());        // the ID attribute plays no part
    EXPECT_TRUE(At(2)->m_calls.isEmpty());    // no City element: no call
    // Worked count: one sample plus two Thing elements gives 3 created; only the sample is
    // destroyed, since both objects now belong to the list.
    EXPECT_EQ(factory.m_created, 3);          // the sample and the two objects
    EXPECT_EQ(factory.m_destroyed, 1);        // the sample
}

TEST_F(Reader, TextChildren) {
    struct Case {
        const char *document;
        int calls;
        const char16_t *text;
    } const cases[] = {
        {"<Root><Thing><City/></Thing></Root>", 1, u""},
        {"<Root><Thing><City>one</City><City>two</City></Thing></Root>", 1, u"one"},
        {"<Root><Thing><City>a<b>c</b>d</City></Thing></Root>", 1, u"acd"},  // all descendant text
        {"<Root><Thing><city>x</city></Thing></Root>", 0, u""},               // names are case-sensitive
        {"<Root><Thing><!-- c --><?pi x?><City>k&amp;&lt;&quot;&apos;</City></Thing></Root>", 1, u"k&<\"'"},
    };
    // Worked example: "a<b>c</b>d" yields one call with "acd"; a second City element adds no call,
    // and "city" matches none.
    for (const Case &c : cases) {
        FakeFactory factory(MakeThing);
        ASSERT_EQ(ReadFrom(c.document, &factory), 1) << c.document;
        // m_list is not cleared between cases, so the object just read is the last one.
        const auto calls = static_cast<FakeObject *>(m_list.back())->CallsFor(u"City"_qs);
        ASSERT_EQ(calls.size(), c.calls) << c.document;
        if (c.calls) {
            EXPECT_EQ(calls[0].kind, PROP_TEXT);
            EXPECT_EQ(calls[0].text, QString::fromUtf16(c.text)) << c.document;
        }
    }
}

TEST_F(Reader, MarkupRoundTripsThroughTheFile) {
    // Mixes markup characters, a "]]>" sequence, characters beyond the BMP and U+0001 in one
    // value.
    const QString text = QStringLiteral("a<b & c > d ' \" ]]> \u00e9\u20ac\U0001F600 \x01");
    FakeObject written(QStringLiteral("Thing"), QStringLiteral("<'&\">"));
    written.Text(QStringLiteral("City"), text);
    {
        CXMLSerializer writer(m_folder.Path(), kRoot, false);
        writer.Write(&written);
    }
    FakeFactory factory(MakeThing);
    CXMLSerializer reader(m_folder.Path(), kRoot, true);
    ASSERT_EQ(reader.Read(&factory, &m_list), 1);
    ASSERT_EQ(At(0)->CallsFor(u"City"_qs).size(), 1);
    // A control character XML cannot hold is left out when saved.
    EXPECT_EQ(At(0)->CallsFor(u"City"_qs)[0].text, QString(text).remove(QChar(0x01)));
    // The document's first child is the Root element and its first child the written Thing
    // element.
    const XmlNode element = reader.Document()->FirstChild().FirstChild();
    QString id;
    ASSERT_TRUE(CXMLSerializer::GetAttribute(element, u"ID"_qs, id));
    EXPECT_EQ(id, u"<'&\">"_qs);
}

TEST_F(Reader, GetAttribute) {
    TempFolder::Write(m_folder.Path(), "<Root a=\"1\"><Thing/></Root>");
    CXMLSerializer serializer(m_folder.Path(), kRoot, true);
    const XmlNode root = serializer.Document()->FirstChild();
    QString text = u"kept"_qs;
    EXPECT_FALSE(CXMLSerializer::GetAttribute(XmlNode(), u"a"_qs, text));
    EXPECT_FALSE(CXMLSerializer::GetAttribute(root, u"b"_qs, text));
    // An attribute node holds no attributes of its own, so this is false and text stays "kept".
    EXPECT_FALSE(CXMLSerializer::GetAttribute(root.GetAttributes().GetNamedItem(u"a"_qs), u"a"_qs, text));
    EXPECT_EQ(text, u"kept"_qs);
    EXPECT_TRUE(CXMLSerializer::GetAttribute(root, u"a"_qs, text));
    EXPECT_EQ(text, u"1"_qs);
}

FakeObject *MakeListed() {
    auto *thing = new FakeObject(QStringLiteral("Thing"));
    // The Alias list starts as "given"; texts read from the file are appended after it, so losing
    // the object's own entries would show.
    thing->Add({.name = QStringLiteral("Alias"), .kind = PROP_TEXT_LIST, .texts = {QStringLiteral("given")}});
    return thing;
}

TEST_F(Reader, TextLists) {
    struct Case {
        const char *document;
        QStringList texts;
    } const cases[] = {
        {"<Root><Thing><Aliases><Alias>a</Alias><Alias>b</Alias></Aliases></Thing></Root>", {u"given"_qs, u"a"_qs, u"b"_qs}},
        {"<Root><Thing><Aliases/></Thing></Root>", {u"given"_qs}},
        {"<Root><Thing/></Root>", {u"given"_qs}},  // still one call
        {"<Root><Thing><Aliases><Alias>a</Alias></Aliases><Aliases><Alias>b</Alias><X>x</X></Aliases></Thing></Root>",
         {u"given"_qs, u"a"_qs, u"b"_qs}},
    };
    // Each case expects exactly one Alias call: texts from several Aliases containers merge,
    // non-Alias children such as X are skipped, and no container still gives one call.
    for (const Case &c : cases) {
        FakeFactory factory(MakeListed);
        ASSERT_EQ(ReadFrom(c.document, &factory), 1) << c.document;
        const auto calls = static_cast<FakeObject *>(m_list.back())->CallsFor(u"Alias"_qs);
        ASSERT_EQ(calls.size(), 1) << c.document;
        EXPECT_EQ(calls[0].texts, c.texts) << c.document;
    }
}

// An Outer holding nested Inner objects, one by one or as a list.
struct NestedTypes {
    // Declared before outer so that &inner is valid when outer's maker runs; outer captures this,
    // so a NestedTypes object must stay where it was built.
    FakeFactory inner{[] {
        auto *object = new FakeObject(QStringLiteral("Inner"));
        object->Text(QStringLiteral("v"), QString());
        return object;
    }};
    FakeFactory outer{[this] {
        auto *object = new FakeObject(QStringLiteral("Outer"));
        // Both properties are made by the inner factory; elements are found by the type name
        // Inner, not by the property names Child or Item.
        object->Add({.name = QStringLiteral("Child"), .kind = PROP_OBJECT, .factory = &inner});
        object->Add({.name = QStringLiteral("Item"), .kind = PROP_OBJECT_LIST, .factory = &inner});
        return object;
    }};
};

// Empty when the Inner got no call for v.
QString InnerValue(ISerializable *object) {
    const auto calls = static_cast<FakeObject *>(object)->CallsFor(u"v"_qs);
    return calls.isEmpty() ? QString() : calls[0].text;
}

TEST_F(Reader, NestedObjectsAndObjectLists) {
    NestedTypes types;
    // Two loose Inner elements give two Child calls of one object each; three Items containers
    // give three Item calls, the empty container included.
    ASSERT_EQ(ReadFrom("<Root><Outer>"
                       "<Inner><v>1</v></Inner><Inner><v>2</v></Inner>"
                       "<Items><Inner><v>3</v></Inner></Items>"
                       "<Items/>"
                       "<Items><Inner><v>4</v></Inner><Inner><v>5</v></Inner></Items>"
                       "</Outer></Root>",
                       &types.outer),
              1);
    const auto children = At(0)->CallsFor(u"Child"_qs);
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children[0].kind, PROP_OBJECT);
    EXPECT_EQ(InnerValue(children[0].objects.at(0)), u"1"_qs);
    EXPECT_EQ(InnerValue(children[1].objects.at(0)), u"2"_qs);
    const auto lists = At(0)->CallsFor(u"Item"_qs);
    ASSERT_EQ(lists.size(), 3);  // one per container, the empty one too
    EXPECT_EQ(lists[0].kind, PROP_OBJECT_LIST);
    ASSERT_EQ(lists[0].objects.size(), 1);
    EXPECT_EQ(InnerValue(lists[0].objects.at(0)), u"3"_qs);
    EXPECT_TRUE(lists[1].objects.isEmpty());
    ASSERT_EQ(lists[2].objects.size(), 2);
    EXPECT_EQ(InnerValue(lists[2].objects.at(1)), u"5"_qs);
}

TEST_F(Reader, WrittenObjectsReadBack) {
    NestedTypes types;
    // Stack objects, written out and then read back as newly made ones.
    FakeObject inner(QStringLiteral("Inner")), listed(QStringLiteral("Inner"));
    inner.Text(QStringLiteral("v"), QStringLiteral("a"));
    listed.Text(QStringLiteral("v"), QStringLiteral("b"));
    FakeObject outer(QStringLiteral("Outer"));
    outer.Add({.name = QStringLiteral("Child"), .kind = PROP_OBJECT, .object = &inner});
    outer.Add({.name = QStringLiteral("Item"), .kind = PROP_OBJECT_LIST, .objects = {&listed}});
    {
        CXMLSerializer writer(m_folder.Path(), kRoot, false);
        writer.Write(&outer);
    }
    CXMLSerializer reader(m_folder.Path(), kRoot, true);
    ASSERT_EQ(reader.Read(&types.outer, &m_list), 1);
    ASSERT_EQ(At(0)->CallsFor(u"Child"_qs).size(), 1);
    EXPECT_EQ(InnerValue(At(0)->CallsFor(u"Child"_qs)[0].objects.at(0)), u"a"_qs);
    ASSERT_EQ(At(0)->CallsFor(u"Item"_qs).size(), 1);
    ASSERT_EQ(At(0)->CallsFor(u"Item"_qs)[0].objects.size(), 1);
    EXPECT_EQ(InnerValue(At(0)->CallsFor(u"Item"_qs)[0].objects.at(0)), u"b"_qs);
}

TEST_F(Reader, CollectionItemsAreFoundInTheirContainerOnly) {
    FakeFactory factory([] {
        // The third argument marks the object a collection item: only the two City elements inside
        // Citys count, not the loose one at Root nor those inside Cityies.
        auto *object = new FakeObject(QStringLiteral("City"), QString(), true);
        object->Text(QStringLiteral("Name"), QString());
        return object;
    });
    EXPECT_EQ(ReadFrom("<Root><City><Name>loose</Name></City>"
                       "<Citys><City><Name>a</Name></City><City><Name>b</Name></City></Citys>"
                       "<Cityies><City><Name>plural</Name></City></Cityies></Root>",
                       &factory),
              2);
    EXPECT_EQ(At(0)->CallsFor(u"Name"_qs)[0].text, u"a"_qs);
    EXPECT_EQ(At(1)->CallsFor(u"Name"_qs)[0].text, u"b"_qs);
}

TEST_F(Reader, FactoryGivingUpMidwaySkipsTheElement) {
    FakeFactory factory(MakeThing);
    // The second Thing finds the factory giving up, so that element is skipped and Read still
    // returns 1.
    factory.m_failAfter = 2;  // the sample and one object
    EXPECT_EQ(ReadFrom("<Root><Thing/><Thing/></Root>", &factory), 1);
    EXPECT_EQ(m_list.size(), 1);
}

// A pattern the engine rejects raises out of Read; what was made and not
// handed on is destroyed, what was appended stays with the caller.
TEST_F(Reader, RejectedPatternRaisesAndLeavesNothingBehind) {
    NestedTypes types;
    FakeFactory broken([] { return new FakeObject(QStringLiteral("Bad[")); });
    // The Outer now also has a Broken property whose type name is "Bad[".
    types.outer.m_make = [&] {
        auto *object = new FakeObject(QStringLiteral("Outer"));
        object->Add({.name = QStringLiteral("Child"), .kind = PROP_OBJECT, .factory = &types.inner});
        object->Add({.name = QStringLiteral("Broken"), .kind = PROP_OBJECT, .factory = &broken});
        return object;
    };
    // Given a property v, because a type without properties reads nothing and the rejected name
    // would never be used.
    broken.m_make = [] {
        auto *object = new FakeObject(QStringLiteral("Bad["));
        object->Text(QStringLiteral("v"), QString());
        return object;
    };
    // The Inner child is taken first, then Broken raises partway through the Outer.
    EXPECT_THROW(ReadFrom("<Root><Outer><Inner><v>1</v></Inner></Outer></Root>", &types.outer), CComError);
    EXPECT_TRUE(m_list.isEmpty());
    EXPECT_EQ(types.outer.m_created, types.outer.m_destroyed);
    EXPECT_EQ(broken.m_created, broken.m_destroyed);
    // The Inner handed to the Outer went with it; TearDown checks the count.
}

TEST_F(Reader, ReadingWithoutDocumentRaisesInvalidPointer) {
    // The previous factory is restored straight after construction, so only this serializer is
    // left without a document.
    const auto previous = SetXmlDocumentFactory([] { return std::unique_ptr<XmlDocument>(); });
    CXMLSerializer serializer(m_folder.Path(), kRoot, true);
    SetXmlDocumentFactory(previous);
    // The box appears at construction, before any Read.
    EXPECT_EQ(m_boxes.m_texts, QStringList{u"Error in infering global settings"_qs});
    FakeFactory factory(MakeThing);
    try {
        serializer.Read(&factory, &m_list);
        FAIL() << "no exception";
    } catch (const CComError &e) {
        EXPECT_EQ(e.Error(), E_POINTER);
    }
    // Even when Read raises, the sample goes back to the factory.
    EXPECT_EQ(factory.m_created, factory.m_destroyed);
}

// A read-mode serializer leaves the file as it found it, loaded or not.
TEST_F(Reader, ReadModeNeverWritesBack) {
    // A declaration with indentation, an unclosed element and an empty file: any rewrite would
    // change these bytes.
    const QByteArray documents[] = {
        "<?xml version=\"1.0\"?>\n<Root>\n  <Thing><City>x</City></Thing>\n</Root>\n",
        "<Root><Thing><City>unclosed",
        "",
    };
    for (const QByteArray &document : documents) {
        TempFolder::Write(m_folder.Path(), document);
        {
            CXMLSerializer serializer(m_folder.Path(), kRoot, true);
            FakeFactory factory(MakeThing);
            serializer.Read(&factory, &m_list);
        }
        EXPECT_EQ(TempFolder::Read(m_folder.Path()), document);
    }
    {
        CXMLSerializer missing(m_folder.Path(u"absent.xml"_qs), kRoot, true);
    }
    EXPECT_FALSE(QFile::exists(m_folder.Path(u"absent.xml"_qs)));
    // Only the written test.xml is present; the missing path was not created.
    EXPECT_EQ(m_folder.Entries(), QStringList{u"test.xml"_qs});
}

TEST_F(Reader, LoadStatusTellsMissingFromMalformed) {
    TempFolder::Write(m_folder.Path(), "<Root><Thing>");
    // Each serializer is a temporary, so each status comes from a fresh load: Malformed, then
    // Loaded, then NotFound for a name never written.
    EXPECT_EQ(CXMLSerializer(m_folder.Path(), kRoot, true).LoadStatus(), XmlLoadStatus::Malformed);
    TempFolder::Write(m_folder.Path(), "<Root/>");
    EXPECT_EQ(CXMLSerializer(m_folder.Path(), kRoot, true).LoadStatus(), XmlLoadStatus::Loaded);
    EXPECT_EQ(CXMLSerializer(m_folder.Path(u"none"_qs), kRoot, true).LoadStatus(), XmlLoadStatus::NotFound);
}

}  // namespace
