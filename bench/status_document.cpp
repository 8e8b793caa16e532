/*
 * Holds one status reply as literal text and hands the same bytes to every caller. The status
 * benchmarks parse it directly, while the poll benchmark gives it to StatusResponder to serve and
 * uses its size to work out throughput. Since nothing is generated or read from disk, each run
 * measures the same input.
 */
#include "status_document.h"

// Must stay valid JSON that TessilStatus reports as ready, or BM_StatusRead and BM_StatusPoll stop
// with an error. Indentation and line breaks belong to the bytes: they are parsed, sent and
// counted, so even a layout change shifts the results. Related values agree and should be edited
// together: apply_ttl_s of 900 is the 15 minutes in the long_block notice, the 18 capture channels
// have 18 entries in peak_dbfs, and next_block repeats the first schedule block, which the
// readiness texts call Sunday 8:30 AM. The json delimiter lets quotes and parentheses stand
// unescaped.
const QByteArray& statusDocument() {
    static const QByteArray document = R"json({
  "version": "2.14.3",
  "state": "ready",
  "needs_setup": false,
  "terms": "By using Tessil you agree that the service may adjust console levels while Control Mode is on, within the step limit you set. Audio is analysed on this computer; only level summaries leave it. You can switch Control Mode off at any time from the menu bar or the main window.",
  "terms_version": 3,
  "terms_current": true,
  "update_channel": "",
  "config": {
    "console": "ip:192.168.1.40",
    "apply_ttl_s": 900,
    "max_step_db": 3.0,
    "cloud": true,
    "alert_email": "sound@gracechurch.example.org",
    "operator": "Maria Lopez",
    "campus_slug": "grace-main",
    "campus_is_production": true,
    "terms_url": "https://gracechurch.example.org/terms",
    "ref_mic_channel": 24,
    "cal_file_path": "~/Documents/Calibration/umik-7103946.txt",
    "open_by_itself": true,
    "room": {"room_name": "Main Hall", "covered": false}
  },
  "console": {
    "console": "ip:192.168.1.40",
    "family": "x32",
    "model": "X32 Compact",
    "name": "FOH",
    "ip": "192.168.1.40",
    "firmware": "4.06",
    "channels": 32,
    "last_seen_s": 0.4
  },
  "arming": {
    "mode": "ADVISORY",
    "can_apply": true,
    "apply_remaining_s": 0,
    "by": "",
    "since": null
  },
  "cloud": {
    "alive": true,
    "online_since": 1718445600.25,
    "relay": "connected",
    "last_ping_ms": 42
  },
  "capture": {
    "active": true,
    "device": "Scarlett 18i20 USB",
    "channels": 18,
    "sample_rate": 48000,
    "input_map": {"reference": 17, "room_left": 1, "room_right": 2},
    "peak_dbfs": [-18.2, -17.9, -40.1, -39.8, -60.0, -60.0, -24.5, -25.1, -60.0,
                  -60.0, -33.0, -32.7, -60.0, -60.0, -60.0, -60.0, -21.4, -60.0]
  },
  "rating_offer": {"scale": 5, "asked_at": "2024-06-16T13:05:00Z"},
  "schedule": {
    "tz": "America/Chicago",
    "pre_roll_min": 30,
    "post_roll_min": 15,
    "blocks": [
      {"day": "sun", "start": "08:30", "end": "09:45", "label": "Service"},
      {"day": "sun", "start": "10:00", "end": "11:15", "label": "Service"},
      {"day": "sun", "start": "11:30", "end": "12:45", "label": "Service"},
      {"day": "sat", "start": "17:00", "end": "18:15", "label": "Service"},
      {"day": "thu", "start": "19:00", "end": "21:00", "label": "Rehearsal"},
      {"day": "sun", "start": "07:30", "end": "08:15", "label": "Sound check"},
      {"day": "wed", "start": "18:30", "end": "20:00", "label": "Service"}
    ],
    "next_block": {"day": "sun", "start": "08:30", "label": "Service"}
  },
  "readiness": {
    "state": "not_armed",
    "headline": "Not armed for Sunday 8:30 AM",
    "next_block": {"when": "Sunday 8:30 AM"},
    "reasons": [
      {
        "code": "mic_permission",
        "text": "Tessil can't hear the room: microphone access is off.",
        "fix": {
          "label": "Allow microphone",
          "action": "mic_permission",
          "steps": [
            "Open System Settings.",
            "Choose Privacy & Security, then Microphone.",
            "Turn on Tessil."
          ],
          "url": "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone"
        }
      },
      {
        "code": "wake_schedule",
        "text": "This computer may be asleep when the 8:30 AM service starts.",
        "fix": {"label": "Keep awake", "action": "wake_schedule", "steps": []}
      }
    ],
    "notices": [
      {
        "code": "firmware_old",
        "text": "The console's firmware is older than the version Tessil was tested with.",
        "fix": {
          "label": "How to update",
          "action": "steps",
          "steps": [
            "Download the latest firmware from the console maker's site.",
            "Copy it to a USB stick and restart the console with the stick inserted."
          ]
        }
      },
      {
        "code": "long_block",
        "text": "Control Mode ends after 15 minutes, well before Thursday's two-hour rehearsal does.",
        "fix": {"label": "Edit schedule", "action": "schedule", "steps": []}
      }
    ],
    "listening": "Listening to Scarlett 18i20 USB, channel 17 as the reference."
  }
})json";
    // The array is built on the first call and lives until the process ends, so a caller may keep
    // the reference, as BM_StatusParseAndRead does across its loop. Later calls only return it,
    // which makes asking again just for size() cheap. A copy, such as the one StatusResponder
    // keeps, shares these bytes until one side is modified.
    return document;
}
