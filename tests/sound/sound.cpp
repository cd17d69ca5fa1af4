/*
 * Decodes an audio file into mono signed 16-bit samples at kRate through a GStreamer pipeline that
 * converts and resamples into an app sink, pulling samples until end of stream. GStreamer is
 * initialised on the first call only. On failure the result is empty and *error, which must be
 * non-null, gets a reason. A decode that stops early drops what it had already collected.
 */
#include "tests/sound/sound.h"

#include <QFile>
#include <QFileInfo>
#include <gst/app/gstappsink.h>
#include <gst/gst.h>

namespace sound {

// ---- decoding -----------------------------------------------------------------

std::vector<qint16> Decode(const QString& path, QString* error) {
  // A function-local static is initialised once, so gst_init runs only on the first Decode.
  static const bool ready = [] {
    gst_init(nullptr, nullptr);
    return true;
  }();
  (void)ready;
  std::vector<qint16> out;
  GError* err = nullptr;
  GstElement* pipeline = gst_parse_launch(
      QStringLiteral("uridecodebin name=src ! audioconvert ! audioresample ! "
                     "audio/x-raw,format=S16LE,channels=1,rate=%1,layout=interleaved ! appsink name=out sync=false")
          .arg(kRate)
          .toUtf8()
          .constData(),
      &err);
  if (!pipeline) {
    *error = QStringLiteral("no decoding pipeline: ") + QString::fromUtf8(err ? err->message : "");
    if (err) g_error_free(err);
    return out;
  }
  GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
  GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "out");
  gchar* uri = gst_filename_to_uri(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData(), nullptr);
  g_object_set(src, "uri", uri, nullptr);
  g_free(uri);
  gst_element_set_state(pipeline, GST_STATE_PLAYING);
  for (;;) {
    // A null sample means end of stream, a pipeline error or ten seconds with no sample; the EOS
    // check below tells these apart.
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), 10 * GST_SECOND);
    if (!sample) break;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      const auto* v = reinterpret_cast<const qint16*>(map.data);
      // The caps fix the format to S16LE mono, so two bytes make one sample: a 4096-byte buffer
      // adds 2048 samples.
      out.insert(out.end(), v, v + map.size / 2);
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
  }
  // Without end of stream, the first error on the bus gives the reason if there is one.
  if (!gst_app_sink_is_eos(GST_APP_SINK(sink))) {
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* msg = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    QString why = QStringLiteral("decoding stopped early");
    if (msg) {
      GError* e = nullptr;
      gst_message_parse_error(msg, &e, nullptr);
      if (e) why = QString::fromUtf8(e->message), g_error_free(e);
      gst_message_unref(msg);
    }
    gst_object_unref(bus);
    *error = path + QStringLiteral(": ") + why;
    out.clear();
  }
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(src);
  gst_object_unref(sink);
  gst_object_unref(pipeline);
  // A clean decode with no samples is still reported, unless an earlier step already wrote a
  // reason.
  if (out.empty() && error->isEmpty()) *error = path + QStringLiteral(": no sound in the file");
  return out;
}

}  // namespace sound
