#pragma once
// The start-up splash: fades in while the logo grows from 80 % to full size
// (600 ms), fills its bar (900 ms), fades out (500 ms), then shows the main form.

#include <QElapsedTimer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace qhs::app {

enum class TFaseSplash { spFadeIn, spProgresso, spFadeOut, spConcluido };

class TFSplash : public QWidget {
    Q_OBJECT
public:
    explicit TFSplash(std::function<void()> showMainForm, QWidget* parent = nullptr);

    void Iniciar();
    // One timer step with e milliseconds since the phase began (exposed for tests).
    void step(double elapsedMs);

    TFaseSplash FFase = TFaseSplash::spFadeIn;
    int FLogoLargFinal = 250, FLogoAltFinal = 146, FLogoLeftFinal = 85, FLogoTopFinal = 40;
    int FBarraLargFinal = 300;
    QRect logoRect{85, 40, 250, 146};
    int barWidth = 0;
    int alpha = 0;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void onTimer();
    void newPhase(TFaseSplash f);

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 FInicioFase = 0;
    std::function<void()> m_showMainForm;
};

}  // namespace qhs::app
