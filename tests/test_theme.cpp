#include "app_state.h"
#include "suite_theme.h"
#include "views/tessil_splash.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QVariantAnimation>

namespace {
// How many pixels differ from the top-left one, the window's own background.
int paintedPixels(const QImage& image) {
    const QRgb background = image.pixel(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != background;
    return count;
}

QImage frameOf(TessilSplash& splash) {
    return splash.grab().toImage();
}

bool near(QPointF a, QPointF b, double within) {
    return QLineF(a, b).length() <= within;
}
} // namespace

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    void init() { applySuiteTheme(*qApp, false); }

    void colours_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QRgb>("argb");
        QTest::newRow("primary light") << "primary" << false << 0xFFB66666u;
        QTest::newRow("primary dark") << "primary" << true << 0xFFC47A7Au;
        QTest::newRow("surface light") << "surface" << false << 0xFFF3EEEAu;
        QTest::newRow("surface dark") << "surface" << true << 0xFF1E1817u;
        QTest::newRow("on surface dark") << "onSurface" << true << 0xFFFCF9F7u;
        QTest::newRow("window light") << "window" << false << 0xFFFCF9F7u;
        QTest::newRow("window dark") << "window" << true << 0xFF14100Fu;
        QTest::newRow("card light") << "card" << false << 0xFFFFFFFFu;
        QTest::newRow("card dark") << "card" << true << 0xFF241D1Bu;
        QTest::newRow("error dark") << "error" << true << 0xFFD64545u;
        // The seed at 14 % and 22 % opacity.
        QTest::newRow("outline light") << "outline" << false << 0x24B66666u;
        QTest::newRow("outline dark") << "outline" << true << 0x38B66666u;
    }
    void colours() {
        QFETCH(QString, role);
        QFETCH(bool, dark);
        QFETCH(QRgb, argb);
        const SuiteColors c = suiteColors(dark);
        const QHash<QString, QColor> roles{{"primary", c.primary},     {"surface", c.surface},
                                           {"onSurface", c.onSurface}, {"window", c.window},
                                           {"card", c.card},           {"error", c.error},
                                           {"outline", c.outline}};
        QCOMPARE(QString::number(roles.value(role).rgba(), 16), QString::number(argb, 16));
    }

    void styleSheetNamesEveryPartAndFillsEveryToken() {
        for (bool dark : {false, true}) {
            const QString sheet = suiteStyleSheet(dark);
            for (const char* selector :
                 {"QPushButton {", "QPushButton[kind=\"tonal\"]", "QPushButton[kind=\"outlined\"]",
                  "QPushButton[kind=\"text\"]", "QPushButton:flat", "QPushButton:disabled",
                  "QPushButton[segment=\"first\"]", "QPushButton[segment=\"last\"]",
                  "QFrame[card=\"true\"]", "QLabel[chip=\"true\"]", "QLineEdit", "QComboBox",
                  "QAbstractSpinBox", "QProgressBar::chunk", "QScrollArea", "QLabel#notice",
                  "#banner-strip"})
                QVERIFY2(sheet.contains(QLatin1String(selector)), selector);
            QVERIFY2(!sheet.contains("$("), "a token was left unfilled");
            const QRegularExpression image(R"(url\(([^)]+)\))");
            for (const auto& match : image.globalMatch(sheet))
                QVERIFY2(QFile::exists(match.captured(1)), qPrintable(match.captured(1)));
        }
    }

    // The theme reaches live widgets at once: the palette, and the card's rounded surface.
    void switchingRestylesLiveWidgets() {
        QWidget page;
        page.resize(240, 140);
        auto* card = new QFrame(&page);
        card->setProperty("card", true);
        card->setGeometry(20, 20, 200, 100);
        page.show();
        const auto look = [&] {
            const QImage image = page.grab().toImage();
            return std::pair{image.pixelColor(21, 21), image.pixelColor(120, 70)};
        };
        // The rounded corner leaves the window's colour showing.
        QCOMPARE(look(), std::pair(suiteColors(false).window, suiteColors(false).card));

        applySuiteTheme(*qApp, true);
        QCOMPARE(qApp->palette().color(QPalette::Window), suiteColors(true).window);
        QVERIFY(isDarkPalette(page.palette()));
        QCOMPARE(look(), std::pair(suiteColors(true).window, suiteColors(true).card));

        applySuiteTheme(*qApp, false);
        QVERIFY(!isDarkPalette(page.palette()));
    }

    void modeResolves() {
        QCOMPARE(prefersDark(ThemeMode::light, true), false);
        QCOMPARE(prefersDark(ThemeMode::dark, false), true);
        QCOMPARE(prefersDark(ThemeMode::system, true), true);
        QCOMPARE(prefersDark(ThemeMode::system, false), false);
    }

    void wordmark() {
        const QFont font = suiteWordmarkFont();
        QCOMPARE(font.pixelSize(), 18);
        QCOMPARE(font.weight(), QFont::ExtraBold);
        QVERIFY(qAbs(font.letterSpacing() - 0.2) <= 1.0 / 64); // kept in 1/64 steps
        std::unique_ptr<QLabel> label(suiteWordmark(30));
        QCOMPARE(label->text(), QString("Tessil"));
        QCOMPARE(label->font().pixelSize(), 30);
    }

    void markFillsItsSquare() {
        const QRectF wave = mark::wave().boundingRect();
        QVERIFY2(near(wave.topLeft(), {0, mark::top}, 0.002),
                 qPrintable(QString::number(wave.top())));
        QVERIFY(near(wave.bottomRight(), {1, 1 - mark::top}, 0.002));
        const QRectF arch = mark::arch().boundingRect();
        QVERIFY(qAbs(arch.top() - mark::top) < 0.002);
        QVERIFY(arch.left() > 0.3 && arch.right() < 0.7 && arch.bottom() < 0.45);
        QVERIFY(mark::wave().contains(QPointF(0.5, 0.88)));  // bottom of the valley
        QVERIFY(!mark::wave().contains(QPointF(0.5, 0.60))); // above it
    }

    void rungsRunAlongTheStroke() {
        const QVector<mark::Rung>& rungs = mark::rungs();
        QCOMPARE(rungs.size(), 510);
        QCOMPARE(rungs.first().s, 0.0);
        QCOMPARE(rungs.last().s, 1.0);
        QVERIFY(qFuzzyCompare(rungs[254].s, mark::valleyS));
        QVERIFY(near(rungs[254].middle(), {0.5, mark::height - mark::halfWidth}, 1e-3));
        // Both ends stand on the bottom edge.
        for (const mark::Rung& end : {rungs.first(), rungs.last()})
            QVERIFY(qAbs(end.a.y() - mark::height) < 1e-3 && qAbs(end.b.y() - mark::height) < 1e-3);
        const QPainterPath wave = mark::wave().translated(0, -mark::top);
        for (int i = 0; i < rungs.size(); ++i) {
            QVERIFY(i == 0 || rungs[i].s > rungs[i - 1].s);
            QVERIFY(rungs[i].halfLength() >= mark::halfWidth - 1e-9);
            const bool end = i == 0 || i == rungs.size() - 1; // on the outline itself
            QVERIFY2(end || wave.contains(rungs[i].middle()), qPrintable(QString::number(i)));
        }
    }

    void phases_data() {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("grow");
        QTest::addColumn<double>("settle");
        QTest::addColumn<double>("arch");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::newRow("start") << 0.0 << 0.0 << 0.0 << 0.0 << mark::valleyS << mark::valleyS;
        QTest::newRow("half of growing") << 0.145 << 0.5 << 0.0 << 0.0 << 0.295735 << 0.70539;
        QTest::newRow("grown") << 0.29 << 1.0 << 0.0 << 0.0 << 0.09034 << 0.90965;
        QTest::newRow("settled") << 0.63 << 1.0 << 1.0 << 0.0 << 0.0 << 1.0;
        QTest::newRow("still") << 0.78 << 1.0 << 1.0 << 1.0 << 0.0 << 1.0;
        QTest::newRow("end") << 1.0 << 1.0 << 1.0 << 1.0 << 0.0 << 1.0;
        QTest::newRow("before start")
            << -0.5 << 0.0 << 0.0 << 0.0 << mark::valleyS << mark::valleyS;
    }
    void phases() {
        QFETCH(double, t);
        const reveal::Phases p = reveal::phasesAt(t);
        QTEST(p.grow, "grow");
        QTEST(p.settle, "settle");
        QTEST(p.arch, "arch");
        const reveal::Range range = reveal::rangeOf(p);
        QFETCH(double, from);
        QFETCH(double, to);
        QVERIFY2(qAbs(range.from - from) < 1e-6 && qAbs(range.to - to) < 1e-6,
                 qPrintable(QString("%1 … %2").arg(range.from).arg(range.to)));
        QCOMPARE(range.empty(), from == to);
        QCOMPARE(range.whole(), from == 0 && to == 1);
    }

    void sectionsInterpolateBetweenRungs() {
        const QVector<mark::Rung>& rungs = mark::rungs();
        const mark::Rung exact = reveal::sectionAt(rungs, rungs[100].s);
        QCOMPARE(exact.a, rungs[100].a);
        const mark::Rung between = reveal::sectionAt(rungs, (rungs[100].s + rungs[101].s) / 2);
        QVERIFY(near(between.a, (rungs[100].a + rungs[101].a) / 2, 1e-9));
        QCOMPARE(reveal::sectionAt(rungs, -1).a, rungs.first().a);
        QCOMPARE(reveal::sectionAt(rungs, 2).a, rungs.last().a);
    }

    void clipShowsOnlyTheRangeWithRoundEnds() {
        const QVector<mark::Rung>& rungs = mark::rungs();
        const QPainterPath clip = reveal::clipBetween(rungs, rungs[200].s, rungs[300].s);
        QVERIFY(clip.contains(rungs[254].middle()));
        QVERIFY(clip.contains(rungs[201].middle())); // inside the polygon and the cap alike
        QVERIFY(clip.contains(rungs[199].middle())); // the round cap reaches past the end
        QVERIFY(!clip.contains(rungs[150].middle()));
        QVERIFY(!clip.contains(rungs[350].middle()));
    }

    void reducedMotionShowsTheLastFrameAtOnce() {
        TessilSplash still(180, true);
        QCOMPARE(still.objectName(), QString("splash-logo"));
        QCOMPARE(still.size(), QSize(180, 151));
        QCOMPARE(still.progress(), 1.0);
        still.show();
        QVERIFY(still.findChild<QVariantAnimation*>() == nullptr);
        const QImage last = frameOf(still);
        QVERIFY(paintedPixels(last) > 180 * 151 / 5);

        TessilSplash moving(180);
        QCOMPARE(paintedPixels(frameOf(moving)), 0);
        moving.setProgress(1);
        QCOMPARE(frameOf(moving), last);
    }

    void animationEndsOnTheLastFrame() {
        TessilSplash still(180, true);
        TessilSplash moving(180);
        auto* animation = moving.findChild<QVariantAnimation*>();
        QVERIFY(animation);
        QCOMPARE(animation->duration(), 2400);
        moving.show();
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        animation->setCurrentTime(animation->duration() / 4);
        QVERIFY(moving.progress() > 0 && moving.progress() < 1);
        const int part = paintedPixels(frameOf(moving));
        animation->setCurrentTime(animation->duration());
        QCOMPARE(moving.progress(), 1.0);
        QVERIFY(part < paintedPixels(frameOf(moving)));
        QCOMPARE(frameOf(moving), frameOf(still));
    }

    void markIcon() {
        SuiteMarkIcon icon;
        QCOMPARE(icon.size(), QSize(26, 26));
        QVERIFY(paintedPixels(icon.grab().toImage()) > 0);
        QVERIFY(!suiteAppIcon().isNull());
    }
};

QTEST_MAIN(TestTheme)
#include "test_theme.moc"
