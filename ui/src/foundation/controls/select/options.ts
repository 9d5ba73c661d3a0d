// The options of a select control, read from its option content.
import { Children, isValidElement, type ReactNode } from "react";
import { plainText } from "../plain-text";

export interface SelectOption {
  value: string;
  text: string;
  disabled: boolean;
  /** What a search matches instead of the text (`data-search` on the option). */
  search?: string;
  /** Small print beside the text (`data-detail` on the option). */
  detail?: string;
}

interface OptionProps {
  value?: string | number;
  disabled?: boolean;
  children?: ReactNode;
  "data-search"?: string;
  "data-detail"?: string;
}

/** Every option element, walking through groups and other wrappers; a disabled group disables its options. */
export function readOptions(children: ReactNode, groupDisabled = false): SelectOption[] {
  const options: SelectOption[] = [];
  Children.forEach(children, (child) => {
    if (!isValidElement<OptionProps>(child)) return;
    const disabled = groupDisabled || Boolean(child.props.disabled);
    if (child.type === "option") {
      const text = plainText(child.props.children);
      const { "data-search": search, "data-detail": detail } = child.props;
      options.push({
        value: child.props.value !== undefined ? String(child.props.value) : text, text, disabled,
        ...(search !== undefined && { search }), ...(detail !== undefined && { detail }),
      });
    } else {
      options.push(...readOptions(child.props.children, disabled));
    }
  });
  return options;
}

export function matchesFilter(option: SelectOption, filter: string, locale: string): boolean {
  return (option.search ?? option.text).toLocaleLowerCase(locale).includes(filter.trim().toLocaleLowerCase(locale));
}
