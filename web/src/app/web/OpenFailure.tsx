// What the web edition shows when the browser's data cannot be opened (a newer file, a failed update).

import { Button } from "../../ui";
import "./web.css";

export function OpenFailure({ message }: { message: string }) {
  return (
    <main className="open-failure" role="alert">
      <h1>Couldn’t open your data</h1>
      <p>{message}</p>
      <Button variant="primary" onClick={() => window.location.reload()}>
        Try again
      </Button>
    </main>
  );
}
