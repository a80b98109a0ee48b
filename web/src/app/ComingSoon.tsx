import type { ReactNode } from "react";
import { EmptyState, PageHeader } from "../ui/layout";

/** The page of a part of the application that a coming update brings. */
export function ComingSoon({ title, subtitle, children }: { title: string; subtitle?: string; children?: ReactNode }) {
  return (
    <>
      <PageHeader title={title} subtitle={subtitle} />
      <div className="page-body">
        <div className="panel">
          <EmptyState title="Coming soon" mood="study">
            {children ?? `${title} arrives in a coming update of Quillbee.`}
          </EmptyState>
        </div>
      </div>
    </>
  );
}
