#pragma once

#include "views/common.h"
#include "views/info_card.h"

#include <QIcon>
#include <QPointer>
#include <QProgressBar>
#include <functional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

// Opens an account-website link in the default browser; a failure to open is ignored.
using LinkOpener = std::function<void(QString)>;

// One dense row of a list: an icon, a title over a small subtitle, and an optional view at the
// right end.
QWidget* denseRow(const QString& id, std::function<QIcon(const QWidget*)> icon,
                  const QString& title, const QString& subtitle, QWidget* trailing,
                  QWidget* parent);

// The frame of a card whose list a source gives: a Refresh button in the header, a thin
// endless progress bar while a request runs, and the rows of the answer under it.
class AskedListFrame : public InfoCard {
    Q_OBJECT
public:
    // Asks the source again; the newest request's answer is the one shown.
    virtual void reload() = 0;

protected:
    AskedListFrame(const QString& id, const QString& title, const QString& refreshId,
                   QWidget* parent);
    // The body's column: what the card shows above the list goes before the progress bar, what
    // it shows after the list goes last.
    QVBoxLayout* column() const { return column_; }
    // Where an answer's rows go; emptied before each answer is shown.
    QVBoxLayout* rows() const { return rows_; }
    void clearRows();
    // Adds the rows of the first `count` entries, at most `atMost`, then a line counting those
    // left out.
    void addRows(qsizetype count, int atMost, const QString& notShownId,
                 const std::function<QWidget*(qsizetype)>& row);

    QProgressBar* progress_;
    int round_ = 0;

private:
    QVBoxLayout* column_;
    QVBoxLayout* rows_;
};

// The frame with its source: asked by the derived card's constructor and on every reload.
template <class Answer> class AskedListCard : public AskedListFrame {
public:
    using Source = std::function<QCoro::Task<Answer>()>;

    void reload() override { _ask(); }

protected:
    AskedListCard(const QString& id, const QString& title, const QString& refreshId, Source source,
                  QWidget* parent)
        : AskedListFrame(id, title, refreshId, parent), source_(std::move(source)) {}
    // Fills rows() with an answer.
    virtual void present(const Answer& answer) = 0;

private:
    QCoro::Task<> _ask() {
        QPointer<AskedListFrame> self(this);
        const int round = ++round_;
        setShown(progress_, true);
        auto asked = source_();
        const Answer answer = co_await std::move(asked);
        if (!self || round != round_)
            co_return; // gone, or a newer request is on its way
        setShown(progress_, false);
        clearRows();
        present(answer);
    }

    Source source_;
};
