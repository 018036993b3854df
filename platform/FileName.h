// File names as text without loss. Linux takes any bytes but "/" and NUL in
// a name, and a folder may be named in Latin-1 or in no encoding at all; the
// program still holds its paths as QString. UTF-8 reads as usual; every byte
// that is no part of valid UTF-8 is carried as the lone surrogate
// U+DC80..U+DCFF, which valid UTF-8 never gives, so that FileNameBytes turns
// the text back into the very bytes FileNameText was given.
#pragma once

#include <QByteArray>
#include <QString>

QString FileNameText(const QByteArray &bytes);
// A text from elsewhere is written as UTF-8; a surrogate that is neither
// half of a pair nor a carried byte becomes U+FFFD.
QByteArray FileNameBytes(const QString &text);
