export * from "./links";
export * from "./favourites";
export * from "./playerReplies";
export * from "./noise";
export * from "./ambientEngine";
