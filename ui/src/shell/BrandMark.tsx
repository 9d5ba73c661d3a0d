// The product mark as an image, at one of its display sizes.
import "./brand-mark.css";

export function BrandMark({ size }: { size: 26 | 28 | 36 | 42 }) {
  return <img className="brand-mark" src="/brand/parlune.svg" width={size} height={size} alt="" />;
}
