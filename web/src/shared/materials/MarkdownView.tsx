// A note's Markdown as blocks. Every piece of text is rendered as text, so markup or HTML in a note
// never becomes part of the page.
import { Fragment, useMemo } from "react";
import { inline, parseBlocks, type Block } from "../../engines/materials/markdown";

function Inline({ text }: { text: string }) {
  return (
    <>
      {inline(text).map((span, i) => {
        switch (span.type) {
          case "strong":
            return <strong key={i}>{span.text}</strong>;
          case "em":
            return <em key={i}>{span.text}</em>;
          case "code":
            return <code key={i}>{span.text}</code>;
          default:
            return <Fragment key={i}>{span.text}</Fragment>;
        }
      })}
    </>
  );
}

function BlockView({ block }: { block: Block }) {
  switch (block.type) {
    case "heading": {
      const Heading = (["h1", "h2", "h3"] as const)[block.level - 1]!;
      return (
        <Heading>
          <Inline text={block.text} />
        </Heading>
      );
    }
    case "list": {
      const List = block.ordered ? "ol" : "ul";
      return (
        <List>
          {block.items.map((item, i) => (
            <li key={i}>
              <Inline text={item} />
            </li>
          ))}
        </List>
      );
    }
    case "quote":
      return (
        <blockquote>
          <Inline text={block.text} />
        </blockquote>
      );
    case "code":
      return (
        <pre>
          <code>{block.text}</code>
        </pre>
      );
    default:
      return (
        <p>
          <Inline text={block.text} />
        </p>
      );
  }
}

export function MarkdownView({ text }: { text: string }) {
  const blocks = useMemo(() => parseBlocks(text), [text]);
  return (
    <div className="prose selectable">
      {blocks.map((block, i) => (
        <BlockView key={i} block={block} />
      ))}
    </div>
  );
}
