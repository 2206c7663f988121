/*
 * Queues approval requests and shows them one at a time in a QML window that is created on first
 * use and then reused. The properties read the question at the front of the queue. ask enqueues
 * and shows only when the queue was empty; choose removes the front, calls its answer, then
 * showNext displays the next question or hides the window. While a question is up, an
 * application-wide event filter tells apart the closes caused by quitting from a user's close,
 * which counts as Don't Allow.
 */
#include "Activity/views/ApprovalDialog.h"

#include "Platform/DesktopEntries.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickView>
#include <fstream>
#include <sstream>

namespace orlet {

ApprovalDialog::ApprovalDialog(QQmlEngine& engine, QObject* parent)
    : QObject(parent), engine_(engine) {}

// Reads the whole file and parses it; an unreadable file or an empty Icon value both give nullopt.
std::optional<QString> ApprovalDialog::iconOf(const std::string& desktopEntryPath) {
    std::ifstream file(desktopEntryPath);
    if (!file) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    const std::string icon = DesktopEntries::parse(text.str()).icon;
    if (icon.empty()) {
        return std::nullopt;
    }
    return QString::fromStdString(icon);
}

ApprovalDialog::~ApprovalDialog() = default;

void ApprovalDialog::ask(const Request& request, std::function<void(bool)> answer) {
    questions_.push_back(Question{request, std::move(answer)});
    // Only a question arriving at an empty queue is shown now; later ones wait until choose
    // reaches them.
    if (questions_.size() == 1) {
        showNext();
    }
}

QString ApprovalDialog::message() const {
    return questions_.empty() ? QString() : questions_.front().request.message;
}

QString ApprovalDialog::informative() const {
    return questions_.empty() ? QString() : questions_.front().request.informative;
}

QString ApprovalDialog::allowTitle() const {
    return questions_.empty() ? QString() : questions_.front().request.allowTitle;
}

QString ApprovalDialog::denyTitle() const {
    return questions_.empty() ? QString() : questions_.front().request.denyTitle;
}

void ApprovalDialog::showNext() {
    if (questions_.empty()) {
        if (window_) {
            window_->hide();
        }
        // Removed once the queue is empty, so a quit with no question pending is not tracked.
        QCoreApplication::instance()->removeEventFilter(this);
        return;
    }
    const Request& request = questions_.front().request;
    // Cleared first, so a request without a desktop entry does not keep the previous question's
    // icon.
    iconName_.clear();
    if (request.desktopEntryPath) {
        iconName_ = iconOf(request.desktopEntryPath->toStdString()).value_or(QString());
    }
    // Emitted before the window is created, so a new window's QML reads properties that already
    // describe this question.
    emit requestChanged();
    if (!window_) {
        // Has no Qt parent; the unique_ptr owns it, and it outlives each question.
        window_ = std::make_unique<QQuickView>(&engine_, nullptr);
        window_->setTitle(QStringLiteral("Orlet"));
        window_->setFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
        window_->setModality(Qt::ApplicationModal);
        window_->setResizeMode(QQuickView::SizeViewToRootObject);
        window_->setInitialProperties({{QStringLiteral("dialog"), QVariant::fromValue(this)}});
        window_->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Orlet/Activity/ApprovalQuestion.qml")));
        // Closing the window declines, like Escape.
        window_->installEventFilter(this);
    }
    // Sees the application's quit while a question is up (see eventFilter).
    QCoreApplication::instance()->installEventFilter(this);
    window_->show();
    window_->raise();
    window_->requestActivate();
}

bool ApprovalDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
        // Quitting closes every window first: that close is nobody's answer and must go
        // through. Should something else refuse the quit, the next close is the user's again.
        quitting_ = true;
        // Queued, so quitting_ is cleared on a later pass of the event loop, after the quit's
        // window closes have been handled.
        QMetaObject::invokeMethod(
            this, [this] { quitting_ = false; }, Qt::QueuedConnection);
    } else if (watched == window_.get() && event->type() == QEvent::Close && !quitting_) {
        // A user's close answers the front question with false before deciding whether the window
        // may close.
        choose(false);
        if (!questions_.empty()) {
            // The next question is on the window already: keep it up.
            event->ignore();
            // Consuming the close keeps the window up for the next question; when the queue is
            // empty the close goes ahead, and showNext has already hidden the window.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ApprovalDialog::choose(bool allowed) {
    if (questions_.empty()) {
        return;
    }
    // Moved out and popped before the answer runs, so an answer that calls ask or choose sees a
    // queue without this question.
    Question question = std::move(questions_.front());
    questions_.pop_front();
    question.answer(allowed);
    showNext();
}

} // namespace orlet
