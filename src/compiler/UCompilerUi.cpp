#include "UCompilerUi.h"

#include "UFrmCompilerPreview.h"
#include "UFrmCompilerPrinting.h"

TCompilerUi::TCompilerUi(TCompilerWindows windows)
    : FWindows(std::move(windows))
{
}

TCompilerUi::~TCompilerUi() = default;

void TCompilerUi::ShowProgress(TPrintProgressModel& progress)
{
    FProgress = std::make_unique<TFrmCompilerPrinting>(progress);
    FProgress->show();
}

// The window goes with its job: the model it mirrors ends with the job.
void TCompilerUi::CloseProgress() { FProgress.reset(); }

void TCompilerUi::ShowPreview()
{
    if (FWindows.ShowPreview)
        FWindows.ShowPreview(FPages->Pages());
    else
        ShowCompilerPreview(FPages->Pages());
}
