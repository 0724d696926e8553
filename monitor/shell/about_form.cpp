#include "monitor/shell/about_form.h"

TAboutForm::TAboutForm() : framework::Form("AboutForm") {
  SetBorderless(true);
  SetStayOnTop(true);
  SetClientSize(264, 144);
  SetPosition(180, 139);
  Image1 = Make<framework::Image>("Image1");
  Image1->SetBounds(0, 0, 264, 144);
  Image2 = Make<framework::Image>("Image2");
  Image2->SetBounds(233, 2, 9, 9);
  Image3 = Make<framework::Image>("Image3");
  Image3->SetBounds(244, 2, 9, 9);
  Image4 = Make<framework::Image>("Image4");
  Image4->SetBounds(203, 113, 37, 17);
  SetRoundedRegion(15, 15);
  Image1->LoadFromFile("About.jpg");
}
