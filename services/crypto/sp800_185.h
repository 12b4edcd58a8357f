#pragma once
// cSHAKE, TupleHash and the encodings they need (NIST SP 800-185). The Keccak permutation is
// OpenSSL's ("KECCAK-KMAC-128/256" digests carry cSHAKE's padding); only the encodings are
// ours.

#include <QByteArray>
#include <QList>

QByteArray QvLeftEncode(quint64 x);
QByteArray QvRightEncode(quint64 x);
QByteArray QvEncodeString(const QByteArray& s);
QByteArray QvBytePad(const QByteArray& x, int w);

// cSHAKE128 (`wide` false) or cSHAKE256 of `outLen` bytes; plain SHAKE when N and S are empty.
QByteArray QvCShake(bool wide, const QByteArray& x, int outLen, const QByteArray& n, const QByteArray& s);
// TupleHash128 or TupleHash256 of `outLen` bytes.
QByteArray QvTupleHash(bool wide, const QList<QByteArray>& items, int outLen, const QByteArray& s);
