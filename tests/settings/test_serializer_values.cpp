/*
 * Checks CPropertyValue as a plain record. The constructors pick the kind from their arguments:
 * none for a name alone, text for a string, object for a pointer. SetText and SetObjectList switch
 * the kind. Ending a record does not delete the objects it points to.
 */
#include "test_serializer_support.h"

namespace {

// Every field except the name must be at its empty default. A name-only record therefore has kind
// PROP_NONE and no text, lists, object or factory.
void ExpectEmptyApartFromName(const CPropertyValue &value, const QString &name) {
    EXPECT_EQ(value.m_nKind, PROP_NONE);
    EXPECT_EQ(value.GetName(), name);
    EXPECT_EQ(value.GetText(), QString());
    EXPECT_EQ(value.m_pObject, nullptr);
    EXPECT_EQ(value.m_pFactory, nullptr);
    EXPECT_TRUE(value.m_listTexts.isEmpty());
    EXPECT_TRUE(value.m_listObjects.isEmpty());
}

TEST(PropertyValue, Construction) {
    ExpectEmptyApartFromName(CPropertyValue(), QString());
    ExpectEmptyApartFromName(CPropertyValue(u"City"_qs), u"City"_qs);
    const CPropertyValue text(u"City"_qs, u"Pune"_qs);
    EXPECT_EQ(text.m_nKind, PROP_TEXT);
    EXPECT_EQ(text.GetText(), u"Pune"_qs);
    FakeObject object;
    const CPropertyValue nested(u"Child"_qs, &object);
    EXPECT_EQ(nested.m_nKind, PROP_OBJECT);
    EXPECT_EQ(nested.m_pObject, &object);
    EXPECT_EQ(nested.GetText(), QString());
}

TEST(PropertyValue, SetTextAndSetObjectListSwitchTheKind) {
    FakeObject a, b, c;
    CPropertyValue value(u"p"_qs, &a);
    value.m_listTexts = QStringList{u"kept"_qs};
    // SetText clears m_pObject but leaves m_listTexts alone. SetObjectList replaces the list
    // outright, and an empty list still sets PROP_OBJECT_LIST.
    value.SetText(u"t"_qs);
    EXPECT_EQ(value.m_nKind, PROP_TEXT);
    EXPECT_EQ(value.m_pObject, nullptr);
    EXPECT_EQ(value.GetText(), u"t"_qs);
    EXPECT_EQ(value.m_listTexts, QStringList{u"kept"_qs});

    value.m_listObjects = {&a};
    const CPtrList given{&c, &b};
    value.SetObjectList(given);
    EXPECT_EQ(value.m_nKind, PROP_OBJECT_LIST);
    EXPECT_EQ(value.m_listObjects, given);  // replaced, in the given order
    value.SetObjectList({});
    EXPECT_EQ(value.m_nKind, PROP_OBJECT_LIST);
    EXPECT_TRUE(value.m_listObjects.isEmpty());
}

TEST(PropertyValue, DestroyingARecordLeavesItsObjectsAlive) {
    const int before = FakeObject::s_alive;
    auto *kept = new FakeObject;
    {
        CPropertyValue value(u"p"_qs, kept);
        value.SetObjectList({kept});
    }
    // s_alive is shared by every test, so the check is relative to its value on entry. One more
    // than before means neither the object nor its list entry was deleted.
    EXPECT_EQ(FakeObject::s_alive, before + 1);
    delete kept;
}

}  // namespace
