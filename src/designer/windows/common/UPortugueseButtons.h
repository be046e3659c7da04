#pragma once

// Portuguese texts for the standard buttons of message boxes and dialog
// button rows ("Sim", "Não", "Cancelar", ...), which Qt would otherwise
// show in English on a system without its translations.

#include <QTranslator>

class TPortugueseButtons : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
};
