// The shared style sheet: fonts, tokens, base rules, primitives, frames, utilities, motion.
import "./fonts.css";
import "./tokens.css";
import "./base.css";
import "./primitives.css";
import "./overlay-frame.css";
import "./settings-frame.css";
import "./utilities.css";
import "./motion.css";
