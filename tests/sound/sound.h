#pragma once
// The private sound server and its recorder (testsupport), and the parts
// decoded, so that a test hears what a candidate would.
#include <QString>
#include <vector>

#include "testsupport/core/sound_server.h"

namespace sound {

// A part file decoded to mono s16le at kRate (GStreamer). Empty with a
// reason when it cannot be decoded.
std::vector<qint16> Decode(const QString& path, QString* error);

}  // namespace sound
