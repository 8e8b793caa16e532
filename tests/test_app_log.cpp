/*
 * Checks a log that escapes, redacts and cuts a line before it reaches the debug output, an
 * in-memory tail and, when a directory is given, a file that rotates by size. Most tests build
 * their own log on a fixed clock, either without a file or in a temporary directory. They then
 * call the redaction or the cutting directly, or send a line through the log and read it back from
 * the tail, the expected debug message and the file. The message has to be announced before the
 * line is logged. Table-driven tests take their rows from the data function of the same name.
 */
#include "platform/app_log.h"
#include "platform/visible_controls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// One fixed local instant, so that whole file lines can be compared.
class FixedClock : public Clock {
public:
    // The small values exercise zero padding: 9:05:07 and 42 ms must come out as "09:05:07.042".
    // Change this together with kStamp, which spells out the same instant.
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7, 42)); }
    // The callback is dropped and an empty Timer returned, so code that waits for a timer would
    // never run under this clock. The same holds for startPeriodic.
    Timer start(milliseconds, std::function<void()>) override { return {}; }
    Timer startPeriodic(milliseconds, std::function<void()>) override { return {}; }
};

// 24 bytes including the trailing space. With the line feed, each line in the file costs 25 bytes
// more than its text, a number the rotation tests depend on.
const QString kStamp = u"2024-03-01T09:05:07.042 "_s;

QString fileLine(const QString& line) {
    return kStamp + line + u'\n';
}

// A file that can't be opened reads as an empty string, so this can't tell a missing file from an
// empty one. Use QFile::exists where that matters.
QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Limits are in bytes of UTF-8, while QString::size() counts UTF-16 units. The two agree only for
// ASCII text.
qsizetype utf8Size(const QString& text) {
    return text.toUtf8().size();
}

// A cut line: its start, then how many bytes were left out.
struct Cut {
    QString kept;
    // Counted in bytes, so adding it to kept.size() gives the full length only when the kept part
    // is ASCII.
    qint64 more;
};

std::optional<Cut> readCut(const QString& line) {
    // The marker must stand at the very end of the line. The greedy first group takes everything
    // before the last marker, and the dot option lets it run across line feeds too.
    static const QRegularExpression marker(u"^(.*)\u2026 \\[(\\d+) more bytes\\]$"_s,
                                           QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = marker.match(line);
    // No marker means the line was not cut, so tests also use an empty result to notice that a cut
    // they rely on never happened.
    if (!match.hasMatch())
        return std::nullopt;
    return Cut{match.captured(1), match.captured(2).toLongLong()};
}

// Long enough that a file of limit 100 holds exactly one such line.
QString entry(int n) {
    // Padded to 50 characters, an entry takes 24 + 50 + 1 = 75 bytes in the file. One fits into
    // 100 bytes, two would need 150.
    return u"entry %1 "_s.arg(n).leftJustified(50, u'.');
}
} // namespace

class TestAppLog : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests in the order declared. A slot ending in _data is not
    // a test itself: it fills the table, and its partner then runs once for each row.
    void redactsSecretsThenRules_data();
    void redactsSecretsThenRules();
    void hidesTheHomeDirectory_data();
    void hidesTheHomeDirectory();
    void cutLineKeepsWholeCharacters_data();
    void cutLineKeepsWholeCharacters();
    void secretNeverSurvivesTheCut_data();
    void secretNeverSurvivesTheCut();
    void hugeLineIsCutEverywhere();
    void controlsAreEscapedOnOneLine_data();
    void controlsAreEscapedOnOneLine();
    void longLineOfControlsIsCutToFit();
    void cutCountsTheBytesWritten();
    void tailKeepsLast200RedactedLinesWithoutAFile();
    void sharedInstanceWritesNoFileInATestRun();
    void defaultDirectory_data();
    void defaultDirectory();
    void fileLinesAreTimestampedAndRedacted();
    void rotatesKeepingFiveOlderFiles();
    void existingFileCountsTowardsTheLimit();
    void rotationCountsBytes();
    void keepsTheRecentSecretsAndTheLastingOnes();
    void unwritableDirectoryNeverFailsAndIsRetried();

private:
    // Holds no state, so the test functions can share it without affecting one another.
    FixedClock clock_;
};

void TestAppLog::redactsSecretsThenRules_data() {
    QTest::addColumn<QStringList>("secrets");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    // The scheme word disappears along with the value. With the bearer rule alone the result would
    // be "Authorization: Bearer [redacted]".
    QTest::newRow("authorization bearer")
        << QStringList() << u"GET /status Authorization: Bearer abc.def-123"_s
        << u"GET /status Authorization: [redacted]"_s;
    // The input has a small "bearer" and the output a capital one: the scheme is matched in either
    // case and written back in one spelling.
    QTest::newRow("bare bearer") << QStringList() << u"sent bearer abc123 to cloud"_s
                                 << u"sent Bearer [redacted] to cloud"_s;
    QTest::newRow("token header with =")
        << QStringList() << u"X-Tessil-Token=f00dfeed99"_s << u"X-Tessil-Token=[redacted]"_s;
    QTest::newRow("apikey setting")
        << QStringList() << u"apikey: pk_live_123 ok"_s << u"apikey: [redacted] ok"_s;
    QTest::newRow("json token member")
        << QStringList() << uR"({"access_token": "abc", "name": "x"})"_s
        << uR"({"access_token": "[redacted]", "name": "x"})"_s;
    // Names match whatever their case, but only as a whole: "Key" is hidden and "keys" is not.
    QTest::newRow("json key member") << QStringList() << uR"({"Key":"k1","keys":"k2"})"_s
                                     << uR"({"Key":"[redacted]","keys":"k2"})"_s;
    QTest::newRow("single-quoted member")
        << QStringList() << u"{'password': 'hunter2'}"_s << u"{'password': '[redacted]'}"_s;
    // A value ends at "&", so the parameters after it survive. The code stays because a single
    // digit is too short to count as a one-time code.
    QTest::newRow("query token")
        << QStringList() << u"GET /cb?code=1&refresh_token=xyz&secret=s1 done"_s
        << u"GET /cb?code=1&refresh_token=[redacted]&secret=[redacted] done"_s;
    QTest::newRow("claim code") << QStringList() << u"claim vqc_AB12-x now"_s
                                << u"claim vqc_[redacted] now"_s;
    QTest::newRow("claim code too short")
        << QStringList() << u"claim vqc_AB1 now"_s << u"claim vqc_AB1 now"_s;
    QTest::newRow("jwt") << QStringList() << u"id eyJhbGciOiJIUzI1.eyJzdWIi.sig_123 end"_s
                         << u"id [redacted jwt] end"_s;
    // Hidden by the shape of the path, since no home directory is passed to the log here. Homes in
    // other places are covered by hidesTheHomeDirectory.
    QTest::newRow("home folder") << QStringList() << u"open /Users/alice/Library/Logs/Tessil"_s
                                 << u"open ~/Library/Logs/Tessil"_s;
    QTest::newRow("registered secret")
        << QStringList{u"s3cr3t-value"_s} << u"got s3cr3t-value, s3cr3t-value"_s
        << u"got [redacted], [redacted]"_s;
    // The longer secret is added first and has to be replaced first. The other way round, "abcdef"
    // would be cut out of "abcdefgh" and leave "[redacted]gh".
    QTest::newRow("secrets in the order added")
        << QStringList{u"abcdefgh"_s, u"abcdef"_s} << u"abcdefgh abcdef"_s
        << u"[redacted] [redacted]"_s;
    // The secret and the header rule both apply to this value, and the result must still hold a
    // single intact marker.
    QTest::newRow("secret before header rule")
        << QStringList{u"f00dfeed99"_s} << u"X-Tessil-Token=f00dfeed99"_s
        << u"X-Tessil-Token=[redacted]"_s;
    // Six characters are enough, as "abcdef" shows above, and five are not. The word after "code"
    // also has no digit, so the rule for codes in prose leaves it alone.
    QTest::newRow("five-character secret not hidden")
        << QStringList{u"abcde"_s} << u"code abcde"_s << u"code abcde"_s;
    QTest::newRow("authorization basic")
        << QStringList() << u"GET /status authorization: Basic dXNlcjpwYXNz+/= ok"_s
        << u"GET /status authorization: [redacted] ok"_s;
    QTest::newRow("secret names with =")
        << QStringList() << u"login?user=ann&password=hunter2&passwd=p2&API_KEY=k3&next=/"_s
        << u"login?user=ann&password=[redacted]&passwd=[redacted]&API_KEY=[redacted]&next=/"_s;
    QTest::newRow("secret names with :")
        << QStringList() << u"api_key: abc123 anon_key:xyz secret = s1 key: k"_s
        << u"api_key: [redacted] anon_key:[redacted] secret = [redacted] key: [redacted]"_s;
    // The quotes go with the value. Without that, the value would end at the first space and
    // "words" would stay readable.
    QTest::newRow("quoted values") << QStringList() << u"secret: \"two words\" token='a b' x"_s
                                   << u"secret: [redacted] token=[redacted] x"_s;
    QTest::newRow("whole names only")
        << QStringList() << u"monkey=3 keyboard: x tokens=2 passwords: many token_type=bearer"_s
        << u"monkey=3 keyboard: x tokens=2 passwords: many token_type=bearer"_s;
    QTest::newRow("json secret members")
        << QStringList() << uR"({"api_key": "a", "PASSWD":"p", "anon_key":"k", "apikey": "x"})"_s
        << uR"({"api_key": "[redacted]", "PASSWD":"[redacted]", "anon_key":"[redacted]", "apikey": "[redacted]"})"_s;
    // The escaped quote must not end the value, or the rest of the secret, b, would be left
    // behind.
    QTest::newRow("json value with an escaped quote")
        << QStringList() << uR"({"secret": "a\"b", "n": 1})"_s
        << uR"({"secret": "[redacted]", "n": 1})"_s;
    QTest::newRow("json members that are no string stay")
        << QStringList() << uR"({"key": 5, "secret": null, "apikey": true})"_s
        << uR"({"key": 5, "secret": null, "apikey": true})"_s;
    QTest::newRow("single-quoted api_key")
        << QStringList() << u"{'api_key': 'abc'}"_s << u"{'api_key': '[redacted]'}"_s;
    QTest::newRow("otp") << QStringList() << u"verify?otp=123456&u=1"_s
                         << u"verify?otp=[redacted]&u=1"_s;
    // A number is replaced by a quoted marker, which keeps the JSON well formed. The 200 under
    // "status_code" stays.
    QTest::newRow("json code members")
        << QStringList() << uR"({"code": "123456", "status_code": 200, "n": {"code":987654}})"_s
        << uR"({"code": "[redacted]", "status_code": 200, "n": {"code":"[redacted]"}})"_s;
    QTest::newRow("one-time code")
        << QStringList() << u"one-time code 123456 sent; One-time code: 12-34"_s
        << u"one-time code [redacted] sent; One-time code: [redacted]"_s;
    QTest::newRow("linux home folder")
        << QStringList() << u"open /home/alice/.config/Tessil"_s << u"open ~/.config/Tessil"_s;
    QTest::newRow("e-mail") << QStringList() << u"invite anna@grace.example, x.b+1@m.grace.org"_s
                            << u"invite a\u2026@grace.example, x\u2026@m.grace.org"_s;
    QTest::newRow("e-mail in urls")
        << QStringList() << u"GET http://user@host/x and http://bob@mail.grace.example/y"_s
        << u"GET http://u\u2026@host/x and http://b\u2026@mail.grace.example/y"_s;
    // The first character of the local part is kept, also for non-Latin letters and for hosts
    // without a dot. A quoted local part shows only its quotes, and "%40" is recognised and
    // written back as "@".
    QTest::newRow("e-mail forms")
        << QStringList()
        << u"j\u00f6rg.m\u00fcller@b\u00fccher.de, \u674e\u56db@\u4f8b\u5b50.\u4e2d\u56fd, "
           "\"ann smith\"@grace.org, root@churchpc, sam%40grace.org"_s
        << u"j\u2026@b\u00fccher.de, \u674e\u2026@\u4f8b\u5b50.\u4e2d\u56fd, "
           "\"\u2026\"@grace.org, r\u2026@churchpc, s\u2026@grace.org"_s;
    // The full stop that ends the sentence is not part of the address and has to remain.
    QTest::newRow("e-mail before a full stop")
        << QStringList() << u"sent to anna@grace.example."_s << u"sent to a\u2026@grace.example."_s;
    QTest::newRow("codes in prose")
        << QStringList()
        << u"code=482913; your sign-in code is 482913. Code: 4829-13 pairing_code AB12-CD34"_s
        << u"code=[redacted]; your sign-in code is [redacted]. Code: [redacted] pairing_code "
           "[redacted]"_s;
    // The counterpart of the row above: 482913 is hidden after "code", but one or three digits or
    // a plain word are ordinary diagnostics and must stay readable.
    QTest::newRow("short numbers beside code stay")
        << QStringList() << u"exit code 1, status code: 404, code=mic_denied"_s
        << u"exit code 1, status code: 404, code=mic_denied"_s;
    QTest::newRow("json number secrets")
        << QStringList() << uR"({"token": 482913, "otp":12345678, "key": 5})"_s
        << uR"({"token": "[redacted]", "otp":"[redacted]", "key": 5})"_s;
    QTest::newRow("connect link") << QStringList()
                                  << u"open https://account.example/connect?c=9F3A1C2B7E now"_s
                                  << u"open https://account.example/connect?c=[redacted] now"_s;
    QTest::newRow("tokens in prose")
        << QStringList() << u"refresh token r7Xq2Lm9 refused; the access token is v1ab2c3d4e"_s
        << u"refresh token [redacted] refused; the access token is [redacted]"_s;
    // What follows a token name in prose is hidden only if it looks like a token. "r7Xq2Lm9" mixes
    // letters and digits, "expired" is a plain word.
    QTest::newRow("words after a token name stay")
        << QStringList() << u"refresh token expired; access token missing"_s
        << u"refresh token expired; access token missing"_s;
    // This holds for redact() called directly. A line that goes through log() has its line feeds
    // escaped first, so there the rules see one line.
    QTest::newRow("no rule reaches the next line")
        << QStringList() << u"token=\nvisible \"secret\": \"a\nb\""_s
        << u"token=\nvisible \"secret\": \"a\nb\""_s;
    // The address rule must leave a marker in front of "@" alone instead of shortening it like a
    // name. An address that is itself a password disappears completely.
    QTest::newRow("e-mail after redacting")
        << QStringList{u"s3cr3t-ann"_s} << u"s3cr3t-ann@grace.example password=anna@grace.example"_s
        << u"[redacted]@grace.example password=[redacted]"_s;
}

void TestAppLog::redactsSecretsThenRules() {
    QFETCH(QStringList, secrets);
    QFETCH(QString, input);
    QFETCH(QString, expected);

    // Without a directory the log opens no file, which is all that redaction needs.
    AppLog log(std::nullopt, clock_);
    for (const QString& secret : secrets)
        log.addSecret(secret);
    QCOMPARE(log.redact(input), expected);
}

void TestAppLog::hidesTheHomeDirectory_data() {
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    const QString ann = u"/srv/people/ann"_s;
    QTest::newRow("path under home")
        << ann << u"open /srv/people/ann/x, HOME=/srv/people/ann."_s << u"open ~/x, HOME=~."_s;
    // The home must end where a path component ends, otherwise "anne" would turn into "~e".
    QTest::newRow("longer name") << ann << u"open /srv/people/anne/x"_s
                                 << u"open /srv/people/anne/x"_s;
    // The match must also start where a path starts. A replacement here would give "/mnt~/x",
    // which is no path at all.
    QTest::newRow("inside another path")
        << ann << u"open /mnt/srv/people/ann/x"_s << u"open /mnt/srv/people/ann/x"_s;
    // The trailing slash is not part of the match, or the result would be "~x" instead of "~/x".
    QTest::newRow("home with a slash")
        << u"/srv/people/ann/"_s << u"open /srv/people/ann/x"_s << u"open ~/x"_s;
    // Taken literally, a home of "/" would match the start of every absolute path.
    QTest::newRow("root home hides nothing") << u"/"_s << u"open /srv/x"_s << u"open /srv/x"_s;
    QTest::newRow("empty home hides nothing") << QString() << u"open /srv/x"_s << u"open /srv/x"_s;
}

void TestAppLog::hidesTheHomeDirectory() {
    QFETCH(QString, home);
    QFETCH(QString, input);
    QFETCH(QString, expected);

    const AppLog log(std::nullopt, clock_, AppLog::defaultSizeLimit, home);
    QCOMPARE(log.redact(input), expected);
}

void TestAppLog::cutLineKeepsWholeCharacters_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");

    const qsizetype limit = AppLog::maxLineBytes;
    // The marker takes 3 bytes for the ellipsis, 2 for " [", 5 for the digits and 12 for " more
    // bytes]", 22 in all. Room is reserved by the length of the whole line, not by the count
    // finally shown, so one byte over leaves out 23 bytes, not 1.
    const qsizetype room = limit - 22; // what a marker for a five-digit length leaves
    const QString fits(limit, u'a');
    QTest::newRow("fits") << fits << fits;
    QTest::newRow("one byte over")
        << fits + u'b' << QString(room, u'a') + u"\u2026 [23 more bytes]"_s;
    // Bytes are counted, not characters: each of these is two.
    QTest::newRow("two-byte characters")
        << QString(limit, u'\u00e9')
        << QString(room / 2, u'\u00e9') + u"\u2026 [16406 more bytes]"_s;
    // The four bytes of one emoji would end one byte past the room.
    QTest::newRow("surrogate pair at the cut")
        << QString(room - 3, u'a') + u"\U0001F600"_s + QString(100, u'a')
        << QString(room - 3, u'a') + u"\u2026 [104 more bytes]"_s;
}

void TestAppLog::cutLineKeepsWholeCharacters() {
    QFETCH(QString, line);
    QFETCH(QString, expected);

    const QString cut = AppLog::cutLine(line);
    QCOMPARE(cut, expected);
    QVERIFY(utf8Size(cut) <= AppLog::maxLineBytes);
    // A line that was cut already fits the limit, so a second cut must change nothing, not even
    // add another marker.
    QCOMPARE(AppLog::cutLine(cut), cut);
}

void TestAppLog::secretNeverSurvivesTheCut_data() {
    QTest::addColumn<QString>("secret");
    QTest::addColumn<QString>("line");

    // Capitals appear nowhere else in these lines, nor in "[redacted]" and the marker.
    const QString secret = u"SECRETVALUEABCDEFGHIJKLMNOPQRSTUVWXYZSECR"_s;
    const qsizetype limit = AppLog::maxLineBytes;
    // Each copy is 42 characters with its space and 11 once redacted. About 4000 copies therefore
    // still exceed the limit after redaction, and the cut is sure to happen.
    const auto copies = [](const QString& of) {
        return (of + u' ').repeated(10 * limit / of.size() + 2);
    };
    // The secret starts 30 bytes before the limit and is 41 long, so it spans both the limit and
    // the point 22 bytes earlier where the kept text ends. Cutting before redacting would leave
    // its first letters, which no longer match the secret.
    QTest::newRow("across the cut of a short line")
        << secret << QString(limit - 30, u'.') + secret + QString(100, u'.');
    QTest::newRow("across the cut of a long line")
        << secret << QString(limit - 30, u'.') + secret + QString(10 * limit, u'.');
    // Hiding each copy shortens the text a lot; wherever the redacted part of the line ends, a
    // copy is cut in two in one of these.
    QTest::newRow("copies") << secret << copies(secret);
    QTest::newRow("copies, shifted") << secret << QString(secret.size() / 2, u' ') + copies(secret);
    // 41 * 800 = 32800 characters, twice the limit, so the secret can't be recognised from one
    // line's worth of text.
    const QString longSecret = secret.repeated(800);
    QTest::newRow("secret longer than a line") << longSecret << longSecret + QString(limit, u'.');
}

void TestAppLog::secretNeverSurvivesTheCut() {
    QFETCH(QString, secret);
    QFETCH(QString, line);

    AppLog log(std::nullopt, clock_);
    log.addSecret(secret);
    // Covers the debug output as well: a message with a capital in it would not match, and Qt Test
    // fails a test whose expected message never arrives.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^[^A-Z]*$"_s));
    log.log(line);

    const QString kept = log.tail().last();
    QVERIFY(!kept.contains(QRegularExpression(u"[A-Z]"_s)));
    QVERIFY(utf8Size(kept) <= AppLog::maxLineBytes);
    // Proves that the line really was cut. Without this, a line that happened to fit would pass
    // without testing anything.
    QVERIFY(readCut(kept));
}

void TestAppLog::hugeLineIsCutEverywhere() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AppLog log(dir.path(), clock_);
    const QString huge(100 * 1024 * 1024, u'x');

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^x+\u2026 \\[\\d+ more bytes\\]$"_s));
    log.log(huge);

    const QString kept = log.tail().last();
    QVERIFY(utf8Size(kept) <= AppLog::maxLineBytes);
    // Guards against cutting too much. A nine-digit count makes the marker 26 bytes long, so a
    // full line ends just below or at the limit.
    QVERIFY(utf8Size(kept) > AppLog::maxLineBytes - 30);
    const std::optional<Cut> cut = readCut(kept);
    QVERIFY(cut);
    QCOMPARE(cut->kept, QString(cut->kept.size(), u'x'));
    QCOMPARE(cut->kept.size() + cut->more, huge.size());
    // The limit applies to the text alone: the stamp and the line feed come on top of it in the
    // file.
    QCOMPARE(readAll(*log.path()), fileLine(kept));
}

void TestAppLog::controlsAreEscapedOnOneLine_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected");

    // The line feed becomes a visible "\n", so text from outside can't start a second entry with a
    // stamp of its own.
    QTest::newRow("forged line") << u"failed: x\n2027-01-01T00:00:00.000 attached to running "
                                    "worker at http://10.9.9.9:1"_s
                                 << u"failed: x\\n2027-01-01T00:00:00.000 attached to running "
                                    "worker at http://10.9.9.9:1"_s;
    QTest::newRow("carriage return") << u"ok\r\nnext"_s << u"ok\\r\\nnext"_s;
    QTest::newRow("terminal escapes") << u"\x1b]52;c;aGk=\x07\x1b[2J\x1b]0;title\x07"_s
                                      << u"\\x1b]52;c;aGk=\\x07\\x1b[2J\\x1b]0;title\\x07"_s;
    QTest::newRow("nul, del and c1") << u"a\0b\x7f\u009bc"_s << u"a\\x00b\\x7f\\x9bc"_s;
    QTest::newRow("unicode line separators") << u"a\u2028b\u2029c"_s << u"a\\u2028b\\u2029c"_s;
    QTest::newRow("tab and backslash stay") << u"a\tb\\nc"_s << u"a\tb\\nc"_s;
    // Shows the order of the steps. Redacting first would stop the token at the line feed and give
    // "token=[redacted]\nBearer [redacted]". After escaping, the value runs on to the space.
    QTest::newRow("redacted after escaping")
        << u"token=abc\nBearer xyz"_s << u"token=[redacted] [redacted]"_s;
}

void TestAppLog::controlsAreEscapedOnOneLine() {
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AppLog log(dir.path(), clock_);

    // The plain text overload wants an exact match, so the debug output carries the line without
    // the stamp.
    QTest::ignoreMessage(QtDebugMsg, qUtf8Printable(expected));
    log.log(line);

    QCOMPARE(log.tail().last(), expected);
    QCOMPARE(readAll(*log.path()), fileLine(expected));
}

void TestAppLog::longLineOfControlsIsCutToFit() {
    AppLog log(std::nullopt, clock_);
    const QString line = QString(40 * 1024, u'\x1b') + u"Bearer abc"_s;

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^(\\\\x1b)+"_s));
    log.log(line);

    const QString kept = log.tail().last();
    QVERIFY(utf8Size(kept) <= AppLog::maxLineBytes);
    const std::optional<Cut> cut = readCut(kept);
    QVERIFY(cut);
    QVERIFY(!cut->kept.contains(u'\x1b'));
    // Builds the endless run of escapes and takes as many characters as were kept, so the cut may
    // fall at any point of an escape.
    QCOMPARE(cut->kept,
             QString(u"\\x1b"_s).repeated(cut->kept.size() / 4 + 1).first(cut->kept.size()));
    // Every escape counts, whole, as four bytes of the line.
    QCOMPARE(cut->kept.size() + cut->more, 4 * 40 * 1024 + 10);
}

// What is left out is counted as the file would hold it: a character beyond the basic plane as
// four bytes, a lone half of one (from a JSON escape) as the one "?" written for it.
void TestAppLog::cutCountsTheBytesWritten() {
    AppLog log(std::nullopt, clock_);
    QString line(40 * 1024, u'x');
    for (int n = 0; n < 500; ++n)
        line += u"\U0001F600"_s + QChar(0xd800) + QChar(0xdc00) + u'\x1b' + QChar(0xdfff);

    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^x+"_s));
    log.log(line);

    const std::optional<Cut> cut = readCut(log.tail().last());
    QVERIFY(cut);
    // The kept part consists of x alone, as the 40 KiB of them exceed the limit, so its size in
    // characters is also its size in bytes.
    QCOMPARE(cut->kept.size() + cut->more, utf8Size(visibleControls(line)));
}

void TestAppLog::tailKeepsLast200RedactedLinesWithoutAFile() {
    AppLog log(std::nullopt, clock_);
    QVERIFY(!log.path());
    for (int n = 0; n < 250; ++n)
        log.log(u"line %1 Bearer t%1"_s.arg(n));

    const QStringList tail = log.tail();
    QCOMPARE(tail.size(), 200);
    QCOMPARE(tail.first(), u"line 50 Bearer [redacted]"_s);
    QCOMPARE(tail.last(), u"line 249 Bearer [redacted]"_s);
}

void TestAppLog::sharedInstanceWritesNoFileInATestRun() {
    QVERIFY(!AppLog::instance().path());
    appLog(u"through the shared log"_s);
    // Only the last line is compared, since the shared tail may already hold lines logged
    // elsewhere in this process.
    QCOMPARE(AppLog::instance().tail().last(), u"through the shared log"_s);
}

void TestAppLog::defaultDirectory_data() {
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<std::optional<QString>>("expected");

#ifdef Q_OS_MACOS
    const QString fromHome = u"/home/ann/Library/Logs/Tessil"_s;
    // On macOS the state home variable has no effect, so both expectations are the same there.
    const QString fromStateHome = fromHome;
#else
    const QString fromHome = u"/home/ann/.local/state/Tessil"_s;
    const QString fromStateHome = u"/var/state/Tessil"_s;
#endif
    const std::optional<QString> none;

    QTest::newRow("test run") << QStringList{u"TESSIL_TEST=true"_s, u"HOME=/home/ann"_s} << none;
    QTest::newRow("not a test run")
        << QStringList{u"TESSIL_TEST=false"_s, u"HOME=/home/ann"_s} << std::optional(fromHome);
    // Values are wrapped because a row's type must match its column's type exactly.
    QTest::newRow("state home") << QStringList{u"XDG_STATE_HOME=/var/state"_s, u"HOME=/home/ann"_s}
                                << std::optional(fromStateHome);
    // An empty or relative state home counts as not set, and the home directory decides instead.
    QTest::newRow("empty state home")
        << QStringList{u"XDG_STATE_HOME="_s, u"HOME=/home/ann"_s} << std::optional(fromHome);
    QTest::newRow("relative state home")
        << QStringList{u"XDG_STATE_HOME=state"_s, u"HOME=/home/ann"_s} << std::optional(fromHome);
    QTest::newRow("home only") << QStringList{u"HOME=/home/ann"_s} << std::optional(fromHome);
    QTest::newRow("empty home") << QStringList{u"HOME="_s} << none;
    QTest::newRow("no home") << QStringList() << none;
}

void TestAppLog::defaultDirectory() {
    QFETCH(QStringList, variables);
    QFETCH(std::optional<QString>, expected);

    QProcessEnvironment env(QProcessEnvironment::InheritFromParent);
    env.clear();
    for (const QString& variable : variables) {
        // Split at the first "=". "HOME=" thus inserts an empty value, which is a different case
        // from the row where HOME is absent.
        const qsizetype at = variable.indexOf(u'=');
        env.insert(variable.left(at), variable.mid(at + 1));
    }
    QCOMPARE(AppLog::defaultDirectory(env), expected);
}

void TestAppLog::fileLinesAreTimestampedAndRedacted() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Neither directory exists yet, so the log has to create the whole path.
    const QString logDir = dir.filePath(u"nested/logs"_s);
    AppLog log(logDir, clock_);
    QCOMPARE(log.path(), std::optional(logDir + u"/app.log"_s));

    log.log(u"first"_s);
    log.log(u"Authorization: Bearer abc"_s);
    QCOMPARE(readAll(*log.path()), fileLine(u"first"_s) + fileLine(u"Authorization: [redacted]"_s));
    QCOMPARE(log.tail(), (QStringList{u"first"_s, u"Authorization: [redacted]"_s}));
}

void TestAppLog::rotatesKeepingFiveOlderFiles() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AppLog log(dir.path(), clock_, 100);
    const QString file = *log.path();

    log.log(entry(0));
    log.log(entry(1));
    // The check comes before the write: 75 + 75 bytes would pass 100, so the first file is moved
    // aside and the new line starts an empty one.
    QCOMPARE(readAll(file), fileLine(entry(1)));
    QCOMPARE(readAll(file + u".1"_s), fileLine(entry(0)));

    for (int n = 2; n <= 7; ++n)
        log.log(entry(n));
    const QStringList expectedFiles{u"app.log"_s,   u"app.log.1"_s, u"app.log.2"_s,
                                    u"app.log.3"_s, u"app.log.4"_s, u"app.log.5"_s};
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expectedFiles);
    QCOMPARE(readAll(file), fileLine(entry(7)));
    QCOMPARE(readAll(file + u".1"_s), fileLine(entry(6)));
    // Eight entries went into six files of one entry each, so entries 0 and 1 are gone and entry 2
    // is the oldest left.
    QCOMPARE(readAll(file + u".5"_s), fileLine(entry(2)));
}

void TestAppLog::existingFileCountsTowardsTheLimit() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // 61 bytes are there before the log starts. With the 75 of the entry that makes 136, so the
    // first line must already rotate.
    const QString earlier = QString(60, u'o') + u'\n';
    {
        QFile file(dir.filePath(u"app.log"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(earlier.toUtf8());
    }

    AppLog log(dir.path(), clock_, 100);
    log.log(entry(0));
    QCOMPARE(readAll(*log.path() + u".1"_s), earlier);
    QCOMPARE(readAll(*log.path()), fileLine(entry(0)));
}

// "→" is one UTF-16 unit but three bytes in the file.
void TestAppLog::rotationCountsBytes() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AppLog log(dir.path(), clock_, 100);
    // A line takes 24 + 60 + 1 = 85 bytes, and two of them pass 100. Counted in UTF-16 units it
    // would be 45, and both would wrongly fit into one file.
    const QString arrows(20, u'\u2192');
    log.log(arrows);
    log.log(arrows);
    QCOMPARE(readAll(*log.path()), fileLine(arrows));
    QCOMPARE(readAll(*log.path() + u".1"_s), fileLine(arrows));
    QCOMPARE(QFileInfo(*log.path()).size(), 85);
}

void TestAppLog::keepsTheRecentSecretsAndTheLastingOnes() {
    AppLog log(std::nullopt, clock_);
    // Padding to four digits keeps one secret from being the start of another. Unpadded, "token-1"
    // would also hide part of "token-10".
    const auto secret = [](int n) { return u"token-%1"_s.arg(n, 4, 10, QChar(u'0')); };
    log.addSecret(u"lasting-key"_s, true);
    // The loop adds one secret more than is kept, which pushes out number 0.
    for (int n = 0; n <= AppLog::keptSecrets; ++n)
        log.addSecret(secret(n));
    log.addSecret(secret(1)); // added again: recent once more
    // Number 1 has just been renewed, so number 2 is now the oldest and has to make way.
    log.addSecret(secret(AppLog::keptSecrets + 1));
    const QString line = u"lasting-key %1 %2 %3 %4"_s.arg(secret(0), secret(1), secret(2),
                                                          secret(AppLog::keptSecrets + 1));
    QCOMPARE(log.redact(line),
             u"[redacted] %1 [redacted] %2 [redacted]"_s.arg(secret(0), secret(2)));
}

void TestAppLog::unwritableDirectoryNeverFailsAndIsRetried() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A plain file stands where a directory is needed, so creating the path below it fails
    // whatever rights the user running the test has.
    const QString blocker = dir.filePath(u"blocker"_s);
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    AppLog log(blocker + u"/logs"_s, clock_);
    log.log(u"lost for the file"_s);
    QVERIFY(!QFile::exists(*log.path()));
    // The tail gets the line even though the file could not be written.
    QCOMPARE(log.tail(), QStringList{u"lost for the file"_s});

    // Once the way is clear, the next line measures again and is written.
    QVERIFY(QFile::remove(blocker));
    log.log(u"written"_s);
    // Only the new line is in the file: the one that failed is not written later.
    QCOMPARE(readAll(*log.path()), fileLine(u"written"_s));
}

// A QCoreApplication is enough, so the test needs no display.
QTEST_GUILESS_MAIN(TestAppLog)
#include "test_app_log.moc"
