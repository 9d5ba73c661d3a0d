// The practice page.
import { mount } from "../../foundation/mount";
import { BrandMark } from "../../shell/BrandMark";
import "./practice.css";

function PracticePage() {
  return (
    <div className="practice-page">
      <header className="practice-header">
        <BrandMark size={26} />
        <span className="practice-title">Parlune</span>
      </header>
    </div>
  );
}

mount(<PracticePage />);
