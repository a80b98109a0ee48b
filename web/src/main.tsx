import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { ShellCheck } from "./ShellCheck";
import "./styles/app.css";

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <ShellCheck />
    </StrictMode>,
  );
}
