#pragma once

#include "common/ProgressDisplay.h"

#include <QPointer>

class QProgressDialog;
class QWidget;

namespace tramora {

// The core's progress display as a progress dialog over parent, modal to its window so that
// nothing else is started there while the work runs, with a "Cancelar" button.
class WidgetProgressDisplay final : public ProgressDisplay
{
public:
    explicit WidgetProgressDisplay(QWidget *parent);
    ~WidgetProgressDisplay() override;
    WidgetProgressDisplay(const WidgetProgressDisplay &) = delete;
    WidgetProgressDisplay &operator=(const WidgetProgressDisplay &) = delete;

    void begin(const QString &label, qint64 total) override;
    void advance(qint64 done, qint64 total) override;
    bool cancelRequested() const override;
    void end() override;

private:
    QWidget *m_parent;
    QPointer<QProgressDialog> m_dialog;
};

} // namespace tramora
