#include "FileName.h"

#include <gtest/gtest.h>

#include <random>

// Any bytes a folder name may hold come back whole from their text, and a
// name in UTF-8 reads as Qt reads UTF-8.
TEST(FileName, AnyBytesRoundTripAndUtf8ReadsAsUtf8) {
    const QByteArray fixed[] = {
        "lat\xe9in1", "\xff\xfe", "\xed\xa0\x80",  // a surrogate in UTF-8 form is no UTF-8
        "\xf0\x9f\x98\x80\x80", "\xc0\xaf", "a\nb\tc d", "\xf4\x90\x80\x80", "\xe2\x82",
    };
    for (const QByteArray &bytes : fixed)
        EXPECT_EQ(FileNameBytes(FileNameText(bytes)), bytes) << bytes.toHex().constData();
    std::mt19937 random(21);
    for (int i = 0; i < 20000; ++i) {
        QByteArray bytes(1 + static_cast<int>(random() % 12), '\0');
        for (char &b : bytes) b = static_cast<char>(1 + random() % 255);
        ASSERT_EQ(FileNameBytes(FileNameText(bytes)), bytes) << bytes.toHex().constData();
        if (QString::fromUtf8(bytes).toUtf8() == bytes) {
            EXPECT_EQ(FileNameText(bytes), QString::fromUtf8(bytes)) << bytes.toHex().constData();
        }
    }
    const QString text = u"K\u00f6ln \U0001F600 \u0915"_qs;
    EXPECT_EQ(FileNameBytes(text), text.toUtf8());
    EXPECT_EQ(FileNameText(text.toUtf8()), text);
}
